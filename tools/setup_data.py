#!/usr/bin/python3
"""Compiles a readable setup-data description (TOML) into the blob the driver finds in its
firmware file: the header, the screen-text record, the page, variable, form-set and
special-control tables, and the control area.

    setup_data.py DESCRIPTION.toml OUTPUT

The layout is the one core/setup_data/records.h declares. The output is the blob alone; the
volume packer puts it in a freeform section behind the section's sub-type GUID.

The description (resources/setup/board.toml is the worked example):

    [screen_text]  title, version: string tokens of the text browser's two lines
    [[form_set]]   name, guid, class, subclass, package_length (of the forms package it was
                   compiled from); the first one stands for the setup data itself
    [[page]]       name, form_set, form_id, title, parent (a page name), flags (hidden,
                   modal_tag, other_form_sets, standard_map), controls (control names, in order)
    [[control]]    name, type (see CONTROL_TYPES), handle ("none", "engine" or a number),
                   variable, question_id, prompt, help, ref_page (a page name), ref_question,
                   flags (see CONTROL_FLAGS), access_level, refresh_count, scope_ordinal,
                   device_path_token, opcode, condition (offsets into the forms package),
                   value_size, defaults = {manufacturing, standard, extra = [{id, value}]}
                   (a value is an integer or a list of bytes); the first control is the one
                   copied into pages without controls, and a control sits on one page at most
    [variables]    count: the list's length; indexes not described are read-only, cache-only
                   fillers named filler_prefix + index, each under a GUID of its own
    [[variable]]   index, name, guid, attributes, flags (see VARIABLE_FLAGS), varstore_id, size
    [[special]]    key (a variable GUID), kind (see SPECIAL_KINDS), flags, paths (joined by '|')
"""

import argparse
import struct
import sys
import tomllib
import uuid

LABEL = b"VORN SETUP DATA\0"
FORMAT_VERSION = 1
HEADER_SIZE = 0x44
ALIGNMENT = 8
NOT_A_REF_PAGE = 0xFFFF
ENGINE_OWN_HANDLE = 0xFFFFFFFFFFFFFFFF
VARIABLE_NAME_CAPACITY = 40
SPECIAL_PATH_CAPACITY = 40

# Fillers get GUIDs of their own, derived from this namespace and their index.
FILLER_NAMESPACE = uuid.UUID("19BFED67-4B3C-405A-9175-9657F397E249")

CONTROL_TYPES = {
    "none": 0, "submenu": 1, "label": 2, "text": 3, "date": 4, "time": 5, "one_of": 6,
    "subtitle": 8, "inconsistent_if": 9, "checkbox": 10, "numeric": 11, "password": 13,
    "page_tab_bar": 14, "ordered_list": 15, "string": 19, "no_submit_if": 22, "action": 27,
    "reset_button": 28, "rule": 29, "page_link": 30, "switch_checkbox": 31,
}
CONTROL_FLAGS = {
    "valid": 0x01, "reset_required": 0x08, "read_only": 0x10, "interactive": 0x20,
    "expression_default": 0x40, "refresh_id": 0x10000, "map_expressions": 0x20000,
}
PAGE_FLAGS = {"hidden": 0x01, "modal_tag": 0x10, "other_form_sets": 0x20, "standard_map": 0x40}
VARIABLE_FLAGS = {"read_only": 0x2, "cache_only": 0x4, "efi_store": 0x1000, "name_value": 0x2000}
VARIABLE_ATTRIBUTES = {"non_volatile": 0x1, "boot_service": 0x2, "runtime": 0x4}
SPECIAL_FLAGS = {
    "action_by_kind": 0x01, "boot_volume_file": 0x02, "boot_file_path": 0x04, "notify_list_build": 0x08,
}
SPECIAL_KINDS = {
    "boot_entry": 1, "keyed_action": 2, "driver_callback": 3, "language": 5, "legacy_group": 7,
    "drive_password": 8, "form_sets": 14, "health_driver": 16,
    "health_controller": 17, "driver_options": 18,
}


class DescriptionError(Exception):
    pass


def fail(where, message):
    raise DescriptionError(f"{where}: {message}")


def align(size, alignment=ALIGNMENT):
    return (size + alignment - 1) // alignment * alignment


def guid_bytes(text, where):
    try:
        return uuid.UUID(text).bytes_le
    except (ValueError, TypeError, AttributeError):
        fail(where, f"not a GUID: {text!r}")


def bits(value, names, where):
    """A number, or a list of flag names."""
    if isinstance(value, int):
        return value
    total = 0
    for name in value:
        if name not in names:
            fail(where, f"unknown flag {name!r} (known: {', '.join(names)})")
        total |= names[name]
    return total


def named(value, names, where):
    if isinstance(value, int):
        return value
    if value not in names:
        fail(where, f"unknown name {value!r} (known: {', '.join(names)})")
    return names[value]


def utf16_field(text, capacity, where):
    if len(text) > capacity - 1:
        fail(where, f"{text!r} is longer than {capacity - 1} characters")
    raw = text.encode("utf-16-le")
    return raw + bytes(2 * capacity - len(raw))


def value_bytes(value, size, where):
    """A default value: an integer stored in `size` bytes, or a list of bytes."""
    if isinstance(value, int):
        if value < 0 or value >= 1 << (8 * size):
            fail(where, f"value {value} does not fit in {size} bytes")
        return value.to_bytes(size, "little")
    raw = bytes(value)
    if len(raw) != size:
        fail(where, f"value has {len(raw)} bytes, not {size}")
    return raw


def u16(value, where):
    if not 0 <= value <= 0xFFFF:
        fail(where, f"{value} is not a 16-bit value")
    return value


# ---- Records ------------------------------------------------------------------------------------

def form_set_record(entry, where):
    return guid_bytes(entry["guid"], where) + struct.pack(
        "<HH", u16(entry.get("class", 0), where), u16(entry.get("subclass", 0), where))


def variable_record(entry, where):
    return (guid_bytes(entry["guid"], where)
            + utf16_field(entry["name"], VARIABLE_NAME_CAPACITY, where)
            + struct.pack("<IIIHHQH6x",
                          bits(entry.get("attributes", 0), VARIABLE_ATTRIBUTES, where),
                          entry.get("varstore_id", 0),
                          bits(entry.get("flags", []), VARIABLE_FLAGS, where),
                          u16(entry.get("name_value_info", 0), where), 0, 0,
                          u16(entry.get("size", 0), where)))


def special_record(entry, where):
    paths = "|".join(entry.get("paths", []))
    return (guid_bytes(entry["key"], where)
            + utf16_field(paths, SPECIAL_PATH_CAPACITY, where)
            + struct.pack("<B3xI", bits(entry.get("flags", []), SPECIAL_FLAGS, where),
                          named(entry["kind"], SPECIAL_KINDS, where)))


def control_record(entry, page_index, page_indexes, variable_count, where):
    control_type = named(entry.get("type", "none"), CONTROL_TYPES, where)
    handle = entry.get("handle", "none")
    handle = {"none": 0, "engine": ENGINE_OWN_HANDLE}.get(handle, handle)
    if not isinstance(handle, int):
        fail(where, f"handle must be 'none', 'engine' or a number, not {handle!r}")
    variable = entry.get("variable", 0)
    if variable and variable >= variable_count:
        fail(where, f"variable {variable} is beyond the {variable_count} variables")
    access = entry.get("access_level", 0)
    if not 0 <= access <= 3:
        fail(where, "access_level is 0 to 3")
    refresh = entry.get("refresh_count", 0)
    if not 0 <= refresh <= 255:
        fail(where, "refresh_count is 0 to 255")
    flags = bits(entry.get("flags", []), CONTROL_FLAGS, where) | access << 1 | refresh << 8
    ref_page = entry.get("ref_page")
    if ref_page is None:
        ref_page = NOT_A_REF_PAGE
    elif isinstance(ref_page, str):
        if ref_page not in page_indexes:
            fail(where, f"ref_page {ref_page!r} is no page")
        ref_page = page_indexes[ref_page]

    value_size = entry.get("value_size", 0)
    defaults = entry.get("defaults", {})
    extra = defaults.get("extra", [])
    if (defaults or extra) and not value_size:
        fail(where, "defaults need a value_size")
    if len(extra) > 255:
        fail(where, "at most 255 extra defaults")
    body = b""
    if value_size:
        body += value_bytes(defaults.get("manufacturing", 0), value_size, where)
        body += value_bytes(defaults.get("standard", 0), value_size, where)
        for default in extra:
            body += struct.pack("<H", u16(default["id"], where)) + value_bytes(default["value"], value_size, where)

    header = struct.pack(
        "<QIHHBBHHHHHIHHHHQQHHHH",
        handle, variable, u16(entry.get("question_id", 0), where),
        u16(entry.get("device_path_token", 0), where), len(extra), 0,
        u16(entry.get("ref_question", 0), where), control_type, page_index, u16(ref_page, where), 0,
        flags, u16(entry.get("help", 0), where), 0, u16(entry.get("scope_ordinal", 0), where), 0,
        entry.get("opcode", 0), entry.get("condition", 0), value_size, value_size,
        u16(entry.get("prompt", 0), where), 0)
    assert len(header) == 64
    record = header + body
    return record + bytes(align(len(record)) - len(record))


def page_record(entry, index, form_set_indexes, page_indexes, control_offsets, where):
    form_set = entry.get("form_set")
    if form_set not in form_set_indexes:
        fail(where, f"form_set {form_set!r} is no form set")
    parent = entry.get("parent")
    if parent is not None and parent not in page_indexes:
        fail(where, f"parent {parent!r} is no page")
    header = struct.pack(
        "<QHHHHHHIII", 0, form_set_indexes[form_set], u16(entry.get("form_id", 0), where), 0,
        u16(entry.get("title", 0), where), index, page_indexes[parent] if parent is not None else 0,
        bits(entry.get("flags", []), PAGE_FLAGS, where), 0, len(control_offsets))
    return header + b"".join(struct.pack("<I", offset) for offset in control_offsets)


# ---- The description ----------------------------------------------------------------------------

def unique_names(entries, kind):
    names = {}
    for i, entry in enumerate(entries):
        name = entry.get("name")
        if name is None:
            fail(f"{kind} {i}", "has no name")
        if name in names:
            fail(f"{kind} {name!r}", "is named twice")
        names[name] = i
    return names


def variables_of(description):
    """The variable records in index order: those described, fillers in the gaps."""
    table = description.get("variables", {})
    described = description.get("variable", [])
    count = table.get("count", len(described))
    by_index = {}
    for entry in described:
        index = entry.get("index")
        where = f"variable {entry.get('name', '?')!r}"
        if not isinstance(index, int) or not 0 <= index < count:
            fail(where, f"index must be 0 to {count - 1}")
        if index in by_index:
            fail(where, f"index {index} is taken by {by_index[index]['name']!r}")
        by_index[index] = entry
    prefix = table.get("filler_prefix", "Reserved")
    variables = []
    for index in range(count):
        variables.append(by_index.get(index) or {
            "name": f"{prefix}{index:02d}",
            "guid": str(uuid.uuid5(FILLER_NAMESPACE, f"{prefix}{index:02d}")),
            "flags": ["read_only", "cache_only"],
        })
    seen = {}
    for index, entry in enumerate(variables):
        key = (uuid.UUID(entry["guid"]), entry["name"])
        if key in seen:
            fail(f"variable {index}", f"repeats {entry['name']!r} of variable {seen[key]} under the same GUID")
        seen[key] = index
    return variables


class Blob:
    def __init__(self):
        self.data = bytearray(HEADER_SIZE)

    def place(self, raw, alignment=ALIGNMENT):
        self.data += bytes(align(len(self.data), alignment) - len(self.data))
        offset = len(self.data)
        self.data += raw
        return offset

    def patch(self, offset, raw):
        self.data[offset:offset + len(raw)] = raw


def table(offsets):
    return struct.pack("<I", len(offsets)) + b"".join(struct.pack("<I", o) for o in offsets)


def compile_description(description):
    form_sets = description.get("form_set", [])
    pages = description.get("page", [])
    controls = description.get("control", [])
    specials = description.get("special", [])
    variables = variables_of(description)
    form_set_indexes = unique_names(form_sets, "form_set")
    page_indexes = unique_names(pages, "page")
    control_indexes = unique_names(controls, "control")
    if not controls:
        fail("description", "needs at least one control: the first is copied into pages without controls")

    # Which page holds each control.
    control_page = {}
    for index, page in enumerate(pages):
        for name in page.get("controls", []):
            if name not in control_indexes:
                fail(f"page {page['name']!r}", f"control {name!r} is not described")
            if name in control_page:
                fail(f"control {name!r}", "is on two pages")
            control_page[name] = index

    # The control area, in description order; pages refer to it by offset.
    control_area = bytearray()
    control_offset = {}
    for entry in controls:
        where = f"control {entry['name']!r}"
        control_offset[entry["name"]] = len(control_area)
        control_area += control_record(entry, control_page.get(entry["name"], 0), page_indexes, len(variables), where)

    screen = description.get("screen_text", {})
    blob = Blob()
    screen_text = blob.place(bytes(8) + struct.pack("<HH", screen.get("title", 0), screen.get("version", 0)))
    page_list = blob.place(table([0] * len(pages)))
    variable_list = blob.place(table([0] * len(variables)))
    form_set_list = blob.place(table([0] * len(form_sets)))
    # The special-control table begins where the package table ends.
    package_table = blob.place(b"".join(
        struct.pack("<II", entry.get("package_length", 0), 0) for entry in form_sets))
    special_list = blob.place(table([0] * len(specials)), alignment=4)

    special_offsets = [blob.place(special_record(e, f"special {i}")) - special_list for i, e in enumerate(specials)]
    form_set_offsets = [blob.place(form_set_record(e, f"form_set {e['name']!r}")) - form_set_list for e in form_sets]
    variable_offsets = [blob.place(variable_record(e, f"variable {i}")) - variable_list
                        for i, e in enumerate(variables)]
    page_offsets = [
        blob.place(page_record(e, i, form_set_indexes, page_indexes,
                               [control_offset[name] for name in e.get("controls", [])], f"page {e['name']!r}"))
        for i, e in enumerate(pages)]
    control_data = blob.place(bytes(control_area))

    blob.patch(page_list, table(page_offsets))
    blob.patch(variable_list, table(variable_offsets))
    blob.patch(form_set_list, table(form_set_offsets))
    blob.patch(special_list, table(special_offsets))
    blob.patch(0, LABEL + struct.pack("<I20x7I", FORMAT_VERSION, screen_text, page_list, control_data,
                                      variable_list, package_table, special_list, form_set_list))
    return bytes(blob.data)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("description")
    parser.add_argument("output")
    args = parser.parse_args(argv)
    try:
        with open(args.description, "rb") as f:
            description = tomllib.load(f)
        blob = compile_description(description)
    except (DescriptionError, tomllib.TOMLDecodeError, KeyError) as error:
        print(f"{args.description}: {error}", file=sys.stderr)
        return 1
    with open(args.output, "wb") as f:
        f.write(blob)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
