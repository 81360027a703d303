#!/usr/bin/python3
"""Builds a firmware volume (FFS version 2) from a manifest.

The manifest is JSON:

    {
      "block_size": 4096,                      # optional, the default
      "files": [
        {
          "name": "8F0E54C3-...",               # the file's name GUID
          "type": "driver",                     # driver | application | freeform | raw
          "sections": [
            {"type": "pe32", "path": "{build}/setup.efi"},
            {"type": "ui", "text": "Setup"},
            {"type": "freeform", "subtype": "FE612B72-...", "path": "{build}/setup_data.bin"},
            {"type": "raw", "path": "{source}/resources/logo.bmp"}
          ]
        },
        {"name": "...", "type": "raw", "path": "{build}/font.bin"}   # a raw file has no sections
      ]
    }

Paths may name variables given with --set NAME=VALUE as {NAME}; a relative path is taken from the
manifest's folder. Every header checksum is computed, files sit on 8-byte boundaries, sections on
4-byte boundaries within their file, and a file ends right after its last section: the padding of
that section would be read as part of it.
"""

import argparse
import json
import os
import struct
import sys
import uuid

FFS2_FILE_SYSTEM_GUID = "8C8CE578-8A3D-4F1C-9935-896185C32DD3"
FV_SIGNATURE = b"_FVH"
FV_REVISION = 2

# EFI_FVB2 attributes of a memory-mapped, readable volume whose erased bytes read as 0xFF.
FVB2_READ_ENABLED_CAP = 0x00000002
FVB2_READ_STATUS = 0x00000004
FVB2_STICKY_WRITE = 0x00000200
FVB2_MEMORY_MAPPED = 0x00000400
FVB2_ERASE_POLARITY = 0x00000800
FVB2_ALIGNMENT_8 = 0x00030000
VOLUME_ATTRIBUTES = (FVB2_READ_ENABLED_CAP | FVB2_READ_STATUS | FVB2_STICKY_WRITE | FVB2_MEMORY_MAPPED
                     | FVB2_ERASE_POLARITY | FVB2_ALIGNMENT_8)
ERASED_BYTE = 0xFF

FILE_TYPES = {"raw": 0x01, "freeform": 0x02, "driver": 0x07, "application": 0x09}
SECTION_TYPES = {"pe32": 0x10, "ui": 0x15, "freeform": 0x18, "raw": 0x19}

FFS_ATTRIB_CHECKSUM = 0x40
# File state bits that are set once a file is complete; stored inverted under erase polarity 1.
FILE_HEADER_CONSTRUCTION = 0x01
FILE_HEADER_VALID = 0x02
FILE_DATA_VALID = 0x04
FILE_STATE_COMPLETE = FILE_HEADER_CONSTRUCTION | FILE_HEADER_VALID | FILE_DATA_VALID

FV_HEADER_SIZE = 0x38  # up to the block map
BLOCK_MAP_ENTRY = struct.Struct("<II")
FILE_HEADER_SIZE = 24
SECTION_HEADER_SIZE = 4
MAX_24BIT = 0xFFFFFF
FILE_ALIGNMENT = 8
SECTION_ALIGNMENT = 4


class ManifestError(Exception):
    pass


def guid_bytes(text):
    try:
        return uuid.UUID(text).bytes_le
    except ValueError:
        raise ManifestError(f"not a GUID: {text!r}")


def align(value, boundary):
    return (value + boundary - 1) // boundary * boundary


def checksum8(data):
    return (-sum(data)) & 0xFF


def checksum16(data):
    words = struct.unpack(f"<{len(data) // 2}H", data)
    return (-sum(words)) & 0xFFFF


def size24(size, what):
    if size > MAX_24BIT:
        raise ManifestError(f"{what} is {size} bytes, more than a 24-bit size holds")
    return struct.pack("<I", size)[:3]


def section(kind, body):
    """One section: its common header and body, unpadded."""
    return section_bytes(SECTION_TYPES[kind], body)


def section_bytes(type_code, body):
    size = SECTION_HEADER_SIZE + len(body)
    return size24(size, "a section") + bytes([type_code]) + body


def section_body(spec, read):
    kind = spec.get("type")
    if kind not in SECTION_TYPES:
        raise ManifestError(f"unknown section type {kind!r}")
    if kind == "ui":
        return (spec["text"] + "\0").encode("utf-16-le")
    data = read(spec)
    if kind == "freeform":
        return guid_bytes(spec["subtype"]) + data
    return data


def file_body(spec, read):
    if spec["type"] == "raw" and "path" in spec:
        return read(spec)
    body = b""
    for entry in spec.get("sections", []):
        body += b"\0" * (align(len(body), SECTION_ALIGNMENT) - len(body))
        body += section(entry["type"], section_body(entry, read))
    return body


def ffs_file(spec, read):
    kind = spec.get("type")
    if kind not in FILE_TYPES:
        raise ManifestError(f"unknown file type {kind!r}")
    return ffs_file_bytes(guid_bytes(spec["name"]), FILE_TYPES[kind], file_body(spec, read))


def ffs_file_bytes(name, type_code, body):
    """One file from its name (GUID bytes), type code and body, checksums and state set."""
    size = FILE_HEADER_SIZE + len(body)
    header = bytearray(name + bytes([0, 0, type_code, FFS_ATTRIB_CHECKSUM]) + size24(size, "a file") + b"\0")
    # The header checksum is taken with both checksum bytes and the state byte at zero.
    header[16] = checksum8(header)
    header[17] = checksum8(body)
    header[23] = ~FILE_STATE_COMPLETE & 0xFF
    return bytes(header) + body


def volume(files, block_size):
    header_length = FV_HEADER_SIZE + 2 * BLOCK_MAP_ENTRY.size
    content = b""
    for f in files:
        content += bytes([ERASED_BYTE]) * (align(header_length + len(content), FILE_ALIGNMENT) - header_length - len(content))
        content += f
    length = align(header_length + len(content), block_size)
    header = bytearray(struct.pack(
        "<16s16sQ4sIHHHBB", b"\0" * 16, guid_bytes(FFS2_FILE_SYSTEM_GUID), length, FV_SIGNATURE,
        VOLUME_ATTRIBUTES, header_length, 0, 0, 0, FV_REVISION))
    header += BLOCK_MAP_ENTRY.pack(length // block_size, block_size) + BLOCK_MAP_ENTRY.pack(0, 0)
    struct.pack_into("<H", header, 0x32, checksum16(header))
    image = bytes(header) + content
    return image + bytes([ERASED_BYTE]) * (length - len(image))


def build(manifest, variables, base, inputs):
    def read(spec):
        try:
            path = spec["path"].format(**variables)
        except KeyError as missing:
            raise ManifestError(f"{spec['path']!r} names an unset variable {missing}")
        path = os.path.join(base, path)
        inputs.append(path)
        try:
            with open(path, "rb") as f:
                return f.read()
        except OSError as e:
            raise ManifestError(f"cannot read {path}: {e.strerror}")

    for fragment in manifest.get("include", []):
        # A generated manifest (the rendered pictures) adds its files to this one.
        path = os.path.join(base, fragment.format(**variables))
        inputs.append(path)
        with open(path) as f:
            manifest["files"] += json.load(f)["files"]
    names = [guid_bytes(f["name"]) for f in manifest["files"]]
    if len(set(names)) != len(names):
        raise ManifestError("two files have the same name GUID")
    return volume([ffs_file(f, read) for f in manifest["files"]], manifest.get("block_size", 4096))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("manifest")
    parser.add_argument("-o", "--output", required=True)
    parser.add_argument("--set", action="append", default=[], metavar="NAME=VALUE")
    parser.add_argument("--depfile", help="write the files read as a make rule for the build")
    args = parser.parse_args()
    variables = dict(item.split("=", 1) for item in args.set)
    with open(args.manifest) as f:
        manifest = json.load(f)
    inputs = []
    try:
        image = build(manifest, variables, os.path.dirname(os.path.abspath(args.manifest)), inputs)
    except (ManifestError, KeyError) as e:
        sys.exit(f"{args.manifest}: {e}")
    with open(args.output, "wb") as f:
        f.write(image)
    if args.depfile:
        with open(args.depfile, "w") as f:
            f.write(f"{args.output}: " + " ".join(p.replace(" ", "\\ ") for p in inputs) + "\n")


if __name__ == "__main__":
    main()
