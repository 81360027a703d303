#!/usr/bin/python3
"""Makes a firmware image of the reference board (a ".CAP" file) for its flash utility.

    make_cap.py --driver flash_driver.efi [--model M] [--version-high 41] [--version-low 07]
                [--date 12/01/2026] [--filler BYTES] -o IMAGE.CAP

The file is a capsule header of one 4 KB block, then a firmware volume. The header carries the
image's identity (model, version halves, date) and a SHA-256 digest over the whole file, taken
with the digest's own 32 bytes as zero. The volume holds the image's flash driver, inside a
volume image in an LZMA-compressed section (as the flash utility expects to find it), and a raw
file standing for the rest of the firmware.
"""

import argparse
import hashlib
import lzma
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_fv  # noqa: E402

CAPSULE_GUID = "4A3CA68B-7723-48FB-803D-578CC1FEC44D"
FLASH_DRIVER_FILE = "97AF1D95-203C-42DE-8D6B-D13EB7E5A55A"
DRIVER_VOLUME_FILE = "D6A2C1E4-5B83-4F07-9C1A-3E7F0B2D8C61"
FIRMWARE_BODY_FILE = "1F84B3A9-6C2E-4D15-A7B0-92E5C4D1F836"

IDENTITY_SIGNATURE = b"VORNFWID"
# u32 header size, u32 flags, u32 file size, u16 image offset, u16 reserved, then the identity.
CAPSULE_FIELDS = struct.Struct("<16sIIIHH")
IDENTITY = struct.Struct("<8s32s8s8s16s32s")
DIGEST_OFFSET = CAPSULE_FIELDS.size + IDENTITY.size - 32
HEADER_BLOCK = 4096

FILE_TYPE_DRIVER = 0x07
FILE_TYPE_RAW = 0x01
FILE_TYPE_VOLUME_IMAGE = 0x0B
SECTION_COMPRESSION = 0x01
SECTION_PE32 = 0x10
SECTION_UI = 0x15
SECTION_VOLUME_IMAGE = 0x17
COMPRESSION_LZMA = 0x02
LZMA_SIZE_FIELD = slice(5, 13)

DEFAULT_MODEL = "TARNE B100Q-L"


def sections(*parts):
    body = b""
    for type_code, data in parts:
        body += b"\0" * (make_fv.align(len(body), make_fv.SECTION_ALIGNMENT) - len(body))
        body += make_fv.section_bytes(type_code, data)
    return body


def lzma_section(stream):
    """A compression section holding `stream` as LZMA with its 13-byte header, size filled in."""
    packed = bytearray(lzma.compress(stream, format=lzma.FORMAT_ALONE))
    packed[LZMA_SIZE_FIELD] = struct.pack("<Q", len(stream))
    return make_fv.section_bytes(SECTION_COMPRESSION, struct.pack("<IB", len(stream), COMPRESSION_LZMA) + packed)


def image_volume(driver, filler):
    driver_file = make_fv.ffs_file_bytes(
        make_fv.guid_bytes(FLASH_DRIVER_FILE), FILE_TYPE_DRIVER,
        sections((SECTION_PE32, driver), (SECTION_UI, "VornFlash\0".encode("utf-16-le"))))
    inner = make_fv.volume([driver_file], 4096)
    driver_volume = make_fv.ffs_file_bytes(make_fv.guid_bytes(DRIVER_VOLUME_FILE), FILE_TYPE_VOLUME_IMAGE,
                                           lzma_section(make_fv.section_bytes(SECTION_VOLUME_IMAGE, inner)))
    body = make_fv.ffs_file_bytes(make_fv.guid_bytes(FIRMWARE_BODY_FILE), FILE_TYPE_RAW, filler)
    return make_fv.volume([driver_volume, body], 4096)


def text_field(text, size, what):
    data = text.encode("ascii")
    if len(data) > size:
        sys.exit(f"make_cap.py: the {what} {text!r} is longer than {size} characters")
    return data


def capsule(driver, model, version_high, version_low, date, filler):
    volume = image_volume(driver, filler)
    size = HEADER_BLOCK + len(volume)
    header = bytearray(CAPSULE_FIELDS.pack(make_fv.guid_bytes(CAPSULE_GUID), HEADER_BLOCK, 0, size, HEADER_BLOCK, 0))
    header += IDENTITY.pack(IDENTITY_SIGNATURE, text_field(model, 32, "model"),
                            text_field(version_high, 8, "version"), text_field(version_low, 8, "version"),
                            text_field(date, 16, "date"), b"\0" * 32)
    header += b"\0" * (HEADER_BLOCK - len(header))
    image = bytearray(header + volume)
    image[DIGEST_OFFSET:DIGEST_OFFSET + 32] = hashlib.sha256(image).digest()
    return bytes(image)


def filler_bytes(size):
    """Stands for the firmware's code: not all one value, so that it does not compress away."""
    return bytes((i * 7 + (i >> 8)) & 0xFF for i in range(size))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--driver", required=True, help="the flash driver's PE32 image")
    parser.add_argument("--model", default=DEFAULT_MODEL)
    parser.add_argument("--version-high", default="41")
    parser.add_argument("--version-low", default="07")
    parser.add_argument("--date", default="12/01/2026")
    parser.add_argument("--filler", type=int, default=256 * 1024, help="bytes standing for the rest of the firmware")
    parser.add_argument("-o", "--output", required=True)
    args = parser.parse_args()
    with open(args.driver, "rb") as f:
        driver = f.read()
    image = capsule(driver, args.model, args.version_high, args.version_low, args.date, filler_bytes(args.filler))
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "wb") as f:
        f.write(image)


if __name__ == "__main__":
    main()
