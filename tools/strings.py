#!/usr/bin/python3
"""Builds the driver's own HII strings from one table and one gettext file a language.

The table (strings.toml) gives every string a symbolic name, a fixed token and its English
text. Tokens are fixed because other tables and the engine name strings by number; they are
never assigned here. Each language other than English has `<code>.po` beside the table, whose
entries carry the symbolic name as their context (msgctxt) and the English text as msgid.

The tool checks the table and the translations, then writes
  - a package list: the package-list header, one UEFI string package per language (UCS-2
    string blocks, skip blocks over the unused tokens, the language name token in the
    header) and the end package;
  - a C++ header with one named constant per token, so that code never spells a token.

A missing or stale translation falls back to the English text and is reported; anything that
would put a wrong or unreadable string in front of the user stops the build.
"""

from __future__ import annotations

import argparse
import dataclasses
import pathlib
import re
import struct
import sys
import tomllib
import uuid

import polib

# String ids 0 and 0xFFFF are reserved: 0 asks the HII String protocol for a new string and the
# engine uses 0xFFFF for "no string".
FIRST_TOKEN = 1
LAST_TOKEN = 0xFFFE

PACKAGE_TYPE_STRINGS = 0x04
PACKAGE_TYPE_END = 0xDF
PACKAGE_LENGTH_LIMIT = 1 << 24  # the package header's length field has 24 bits

BLOCK_END = 0x00
BLOCK_STRING_UCS2 = 0x14
BLOCK_SKIP2 = 0x21
BLOCK_SKIP1 = 0x22

STRING_PACKAGE_HEADER = struct.Struct("<III32sH")  # header word, header size, info offset, window, name
PACKAGE_LIST_HEADER_SIZE = 20

REPORT_NAMES = 8  # untranslated names listed a language; the rest are counted

NAME_PATTERN = re.compile(r"[A-Z][A-Za-z0-9]*\Z")
LANGUAGE_PATTERN = re.compile(r"[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})*\Z")
# UEFI print conversions: flags, width, precision, an optional long marker and the type letter.
PLACEHOLDER_PATTERN = re.compile(r"%(?:%|[-+ 0#,]*(?:\d+|\*)?(?:\.(?:\d+|\*))?[lL]?[A-Za-z])")


class StringsError(Exception):
    """A fault in the table or a translation that must stop the build."""


@dataclasses.dataclass(frozen=True)
class Entry:
    name: str
    token: int
    english: str
    note: str


@dataclasses.dataclass(frozen=True)
class Table:
    languages: list[str]          # package order; the first is the table's own language
    language_name: str            # the entry that names each language in its own words
    package_list_guid: uuid.UUID
    entries: list[Entry]          # in token order

    @property
    def source_language(self) -> str:
        return self.languages[0]


@dataclasses.dataclass
class Translation:
    language: str
    texts: dict[str, str]         # symbolic name -> translated text
    untranslated: list[str]       # names that fall back to the English text
    stale: list[str]              # names whose English text changed since translation


# ---- Reading ------------------------------------------------------------------------------------

def placeholders(text: str) -> list[str]:
    return [p for p in PLACEHOLDER_PATTERN.findall(text) if p != "%%"]


def text_faults(text: str) -> list[str]:
    faults = []
    if "\0" in text:
        faults.append("holds a NUL character")
    wide = sorted({c for c in text if ord(c) > 0xFFFF or 0xD800 <= ord(c) <= 0xDFFF})
    if wide:
        faults.append("holds characters outside UCS-2: " + " ".join(f"U+{ord(c):04X}" for c in wide))
    return faults


def load_table(path: pathlib.Path) -> Table:
    try:
        data = tomllib.loads(path.read_text(encoding="utf-8"))
    except (OSError, UnicodeDecodeError, tomllib.TOMLDecodeError) as error:
        raise StringsError(f"{path}: {error}") from error

    errors = []
    languages = data.get("languages")
    if not isinstance(languages, list) or not languages or not all(isinstance(l, str) for l in languages):
        raise StringsError(f"{path}: 'languages' must list the language codes, English first")
    for code in languages:
        if not LANGUAGE_PATTERN.match(code):
            errors.append(f"language code {code!r} is not a language tag")
    if len(set(languages)) != len(languages):
        errors.append("a language is listed twice")

    try:
        guid = uuid.UUID(str(data.get("package_list_guid")))
    except ValueError:
        raise StringsError(f"{path}: 'package_list_guid' must be a GUID") from None

    rows = data.get("strings")
    if not isinstance(rows, dict) or not rows:
        raise StringsError(f"{path}: the [strings] table is missing or empty")

    entries = []
    by_token: dict[int, str] = {}
    for name, row in rows.items():
        where = f"{path}: {name}"
        if not NAME_PATTERN.match(name):
            errors.append(f"{where}: a symbolic name is written in CamelCase")
        if not isinstance(row, dict) or set(row) - {"token", "text", "note"}:
            errors.append(f"{where}: an entry holds token, text and an optional note")
            continue
        token, text, note = row.get("token"), row.get("text"), row.get("note", "")
        if not isinstance(token, int) or isinstance(token, bool) or not FIRST_TOKEN <= token <= LAST_TOKEN:
            errors.append(f"{where}: token {token!r} is not in {FIRST_TOKEN}..{LAST_TOKEN:#x}")
            continue
        if not isinstance(text, str) or not isinstance(note, str):
            errors.append(f"{where}: text and note are strings")
            continue
        if token in by_token:
            errors.append(f"{where}: token {token} is already {by_token[token]}")
            continue
        errors += [f"{where}: the text {fault}" for fault in text_faults(text)]
        by_token[token] = name
        entries.append(Entry(name, token, text, note))

    language_name = data.get("language_name")
    if language_name not in rows:
        errors.append(f"{path}: 'language_name' must name the entry that holds each language's name")
    if errors:
        raise StringsError("\n".join(errors))
    entries.sort(key=lambda entry: entry.token)
    return Table(languages, language_name, guid, entries)


def load_translation(path: pathlib.Path, language: str, table: Table) -> Translation:
    """Reads one gettext file; returns its usable texts or raises with every fault found."""
    try:
        catalog = polib.pofile(str(path), encoding="utf-8", check_for_duplicates=False)
    except (OSError, ValueError) as error:
        raise StringsError(f"{path}: {error}") from error

    errors = []
    declared = catalog.metadata.get("Language", "")
    if declared != language:
        errors.append(f"{path}: its header says Language {declared!r}, not {language!r}")

    known = {entry.name: entry for entry in table.entries}
    texts: dict[str, str] = {}
    stale = []
    seen = set()
    for item in catalog:
        where = f"{path}:{item.linenum}"
        if item.obsolete:
            continue
        if not item.msgctxt:
            errors.append(f"{where}: an entry needs its symbolic name as msgctxt")
            continue
        entry = known.get(item.msgctxt)
        if entry is None:
            errors.append(f"{where}: {item.msgctxt} is not in the table")
            continue
        if item.msgctxt in seen:
            errors.append(f"{where}: {item.msgctxt} is translated twice")
            continue
        seen.add(item.msgctxt)
        if item.msgid_plural:
            errors.append(f"{where}: {entry.name}: plural forms are not supported")
            continue
        if not item.msgstr or "fuzzy" in item.flags:
            continue
        if item.msgid != entry.english:
            stale.append(entry.name)
            continue
        faults = text_faults(item.msgstr)
        if placeholders(item.msgstr) != placeholders(entry.english):
            faults.append(f"has the placeholders {placeholders(item.msgstr)} where the English has "
                          f"{placeholders(entry.english)}")
        if faults:
            errors += [f"{where}: {entry.name}: the translation {fault}" for fault in faults]
            continue
        texts[entry.name] = item.msgstr

    if table.language_name not in texts:
        # The language list shows this text: a language must never call itself English.
        errors.append(f"{path}: {table.language_name} must give the language's own name")
    if errors:
        raise StringsError("\n".join(errors))
    untranslated = [e.name for e in table.entries
                    if e.english and e.name not in texts and e.name not in stale]
    return Translation(language, texts, untranslated, stale)


# ---- Writing ------------------------------------------------------------------------------------

def ucs2z(text: str) -> bytes:
    return text.encode("utf-16-le") + b"\0\0"


def skip_blocks(count: int) -> bytes:
    out = bytearray()
    while count > 0xFF:
        step = min(count, 0xFFFF)
        out += struct.pack("<BH", BLOCK_SKIP2, step)
        count -= step
    if count:
        out += struct.pack("<BB", BLOCK_SKIP1, count)
    return bytes(out)


def string_blocks(texts: dict[int, str]) -> bytes:
    """The string information of one package: strings by token, skips over the gaps, the end."""
    out = bytearray()
    next_token = FIRST_TOKEN
    for token in sorted(texts):
        out += skip_blocks(token - next_token)
        out += bytes([BLOCK_STRING_UCS2]) + ucs2z(texts[token])
        next_token = token + 1
    out.append(BLOCK_END)
    return bytes(out)


def package_header_word(length: int, package_type: int) -> int:
    if length >= PACKAGE_LENGTH_LIMIT:
        raise StringsError(f"a package of {length} bytes does not fit the 24-bit length field")
    return length | package_type << 24


def string_package(language: str, language_name_token: int, texts: dict[int, str]) -> bytes:
    header_size = STRING_PACKAGE_HEADER.size + len(language) + 1
    blocks = string_blocks(texts)
    length = header_size + len(blocks)
    header = STRING_PACKAGE_HEADER.pack(package_header_word(length, PACKAGE_TYPE_STRINGS),
                                        header_size, header_size, bytes(32), language_name_token)
    return header + language.encode("ascii") + b"\0" + blocks


def package_list(guid: uuid.UUID, packages: list[bytes]) -> bytes:
    end = struct.pack("<I", package_header_word(4, PACKAGE_TYPE_END))
    body = b"".join(packages) + end
    return guid.bytes_le + struct.pack("<I", PACKAGE_LIST_HEADER_SIZE + len(body)) + body


def language_texts(table: Table, translation: Translation | None) -> dict[int, str]:
    texts = translation.texts if translation else {}
    return {entry.token: texts.get(entry.name, entry.english) for entry in table.entries}


def build_package_list(table: Table, translations: dict[str, Translation]) -> bytes:
    name_token = next(e.token for e in table.entries if e.name == table.language_name)
    packages = [string_package(code, name_token, language_texts(table, translations.get(code)))
                for code in table.languages]
    return package_list(table.package_list_guid, packages)


def comment_text(text: str, limit: int = 60) -> str:
    shown = text.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n").replace("\t", "\\t")
    if len(shown) > limit:
        shown = shown[: limit - 3] + "..."
    return f'"{shown}"'  # the closing quote keeps a trailing backslash from joining lines


def guid_initializer(guid: uuid.UUID) -> str:
    data1, data2, data3 = struct.unpack("<IHH", guid.bytes_le[:8])
    tail = ", ".join(f"0x{b:02X}" for b in guid.bytes_le[8:])
    return f"{{0x{data1:08X}, 0x{data2:04X}, 0x{data3:04X}, {{{tail}}}}}"


def render_header(table: Table, source_name: str) -> str:
    width = max(len(entry.name) for entry in table.entries) + 1
    lines = [
        f"// Generated by tools/strings.py from {source_name}; edit the table, not this file.",
        "// The tokens of the driver's own HII strings, by name. Each value is the string's fixed id in",
        "// every language of the driver's package list.",
        "#pragma once",
        "",
        '#include "platform/uefi/protocols/hii.h"',
        "",
        "namespace vorn::strings {",
        "",
        "// The GUID of the driver's own package list.",
        f"inline constexpr efi::Guid kPackageListGuid = {guid_initializer(table.package_list_guid)};",
        "",
    ]
    for entry in table.entries:
        name = ("k" + entry.name).ljust(width)
        value = f"{entry.token};".ljust(6)
        lines.append(f"inline constexpr efi::StringId {name} = {value}  // {comment_text(entry.english)}")
    lines += ["", "}  // namespace vorn::strings", ""]
    return "\n".join(lines)


def write_if_changed(path: pathlib.Path, data: bytes) -> None:
    """Leaves an unchanged file alone, so that its dependents are not rebuilt."""
    if path.exists() and path.read_bytes() == data:
        return
    path.parent.mkdir(parents=True, exist_ok=True)
    temporary = path.with_name(path.name + ".tmp")
    temporary.write_bytes(data)
    temporary.replace(path)


# ---- Command line ------------------------------------------------------------------------------

def load_translations(table_path: pathlib.Path, table: Table) -> dict[str, Translation]:
    folder = table_path.parent
    wanted = {f"{code}.po": code for code in table.languages[1:]}
    errors = [f"{folder / name}: no language {name[:-3]!r} in the table"
              for name in sorted(p.name for p in folder.glob("*.po")) if name not in wanted]
    translations = {}
    for file_name, code in wanted.items():
        path = folder / file_name
        if not path.exists():
            errors.append(f"{path}: missing: every language of the table has its gettext file")
            continue
        try:
            translations[code] = load_translation(path, code, table)
        except StringsError as error:
            errors.append(str(error))
    if errors:
        raise StringsError("\n".join(errors))
    return translations


def incomplete(translations: dict[str, Translation]) -> dict[str, list[str]]:
    """Per language, the names that would show English: never translated, or translated from an
    English text that has changed since."""
    return {code: t.untranslated + t.stale for code, t in translations.items() if t.untranslated or t.stale}


def report(translations: dict[str, Translation], table: Table) -> None:
    total = sum(1 for entry in table.entries if entry.english)
    for code, translation in translations.items():
        if translation.stale:
            print(f"strings: {code}: English changed since translation (English used): "
                  + ", ".join(translation.stale), file=sys.stderr)
        missing = translation.untranslated
        if missing:
            shown = ", ".join(missing[:REPORT_NAMES])
            if len(missing) > REPORT_NAMES:
                shown += f" and {len(missing) - REPORT_NAMES} more"
            print(f"strings: {code}: {len(missing)} of {total} strings untranslated (English used): {shown}",
                  file=sys.stderr)


def update_translation_files(table_path: pathlib.Path, table: Table) -> None:
    """Brings each gettext file up to the table, for the translators: a new string gets an empty
    entry with its note, and an entry whose English has changed gets the new English and the fuzzy
    flag, its old translation kept as a starting point. The build uses neither until translated."""
    for code in table.languages[1:]:
        path = table_path.parent / f"{code}.po"
        catalog = polib.pofile(str(path), encoding="utf-8", wrapwidth=0)
        by_name = {item.msgctxt: item for item in catalog if item.msgctxt}
        for entry in table.entries:
            item = by_name.get(entry.name)
            if item is None and entry.english:
                catalog.append(polib.POEntry(msgctxt=entry.name, msgid=entry.english, msgstr="", comment=entry.note))
            elif item is not None and item.msgid != entry.english:
                item.msgid = entry.english
                if item.msgstr and "fuzzy" not in item.flags:
                    item.flags.append("fuzzy")
        catalog.save(str(path))


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("table", type=pathlib.Path, help="strings.toml; the gettext files lie beside it")
    parser.add_argument("--package-list", type=pathlib.Path, help="where to write the HII package list")
    parser.add_argument("--header", type=pathlib.Path, help="where to write the C++ header of tokens")
    parser.add_argument("--require-complete", action="store_true",
                        help="fail, rather than fall back to English, when a language lacks a string")
    parser.add_argument("--update-translations", action="store_true",
                        help="add the table's new strings to every gettext file and mark changed ones fuzzy")
    args = parser.parse_args(argv)

    try:
        table = load_table(args.table)
        if args.update_translations:
            update_translation_files(args.table, table)
        translations = load_translations(args.table, table)
        package_list_bytes = build_package_list(table, translations)
        if args.require_complete and incomplete(translations):
            raise StringsError("\n".join(f"{code}: not translated: {', '.join(names)}"
                                         for code, names in incomplete(translations).items()))
    except StringsError as error:
        for line in str(error).splitlines():
            print(f"strings: error: {line}", file=sys.stderr)
        return 1

    report(translations, table)
    if args.package_list:
        write_if_changed(args.package_list, package_list_bytes)
    if args.header:
        write_if_changed(args.header, render_header(table, args.table.name).encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
