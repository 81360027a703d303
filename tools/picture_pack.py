#!/usr/bin/python3
"""Builds a picture pack: the raw section of a picture file that the board's picture provider
serves by picture id (board/picture_pack.h).

The manifest is JSON:

    {
      "pictures": [
        {"id": 2560, "svg": "cursor_arrow.svg", "width": 32, "height": 32},
        {"id": 1,    "file": "already_encoded.png"}
      ]
    }

An "svg" entry is rendered by rsvg-convert (Debian's librsvg2-bin) at its size into a PNG; a
"file" entry is packed as it is (PNG, BMP or JPEG). Relative paths are taken from the manifest's
folder. The pack is: u32 "VPK1", u32 count, count entries {u16 id, u16 0, u32 offset, u32 size}
in id order, then the pictures, each on a 4-byte boundary.
"""

import argparse
import json
import os
import struct
import subprocess
import sys
import tempfile

MAGIC = b"VPK1"
HEADER = struct.Struct("<4sI")
ENTRY = struct.Struct("<HHII")
ALIGNMENT = 4


def render(rsvg, svg, width, height):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "picture.png")
        subprocess.run([rsvg, "-w", str(width), "-h", str(height), "-o", out, svg], check=True)
        with open(out, "rb") as f:
            return f.read()


def pack(pictures):
    """pictures: {id: bytes}. Returns the pack's bytes."""
    ids = sorted(pictures)
    offset = HEADER.size + ENTRY.size * len(ids)
    entries = []
    body = bytearray()
    for picture_id in ids:
        while (offset + len(body)) % ALIGNMENT:
            body.append(0)
        entries.append(ENTRY.pack(picture_id, 0, offset + len(body), len(pictures[picture_id])))
        body += pictures[picture_id]
    return HEADER.pack(MAGIC, len(ids)) + b"".join(entries) + bytes(body)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("manifest")
    parser.add_argument("-o", "--output", required=True)
    parser.add_argument("--rsvg", default="rsvg-convert")
    parser.add_argument("--depfile")
    args = parser.parse_args(argv)

    with open(args.manifest) as f:
        manifest = json.load(f)
    base = os.path.dirname(os.path.abspath(args.manifest))
    pictures = {}
    inputs = []
    for entry in manifest["pictures"]:
        picture_id = int(entry["id"])
        if not 0 < picture_id <= 0xFFFF or picture_id in pictures:
            sys.exit(f"picture_pack: bad or repeated id {picture_id}")
        if "svg" in entry:
            path = os.path.join(base, entry["svg"])
            pictures[picture_id] = render(args.rsvg, path, int(entry["width"]), int(entry["height"]))
        else:
            path = os.path.join(base, entry["file"])
            with open(path, "rb") as f:
                pictures[picture_id] = f.read()
        inputs.append(path)

    with open(args.output, "wb") as f:
        f.write(pack(pictures))
    if args.depfile:
        with open(args.depfile, "w") as f:
            f.write(f"{args.output}: " + " ".join([os.path.abspath(args.manifest)] + inputs) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])
