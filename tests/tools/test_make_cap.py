"""The firmware image generator, read back independently: the capsule header and identity, the
digest over the whole file, and the flash driver inside the LZMA-compressed volume."""

import hashlib
import lzma
import struct
import subprocess
import sys
import uuid
from pathlib import Path

TOOL = Path(__file__).resolve().parents[2] / "tools" / "make_cap.py"
sys.path.insert(0, str(TOOL.parent))
import make_cap  # noqa: E402

CAPSULE = uuid.UUID(make_cap.CAPSULE_GUID).bytes_le
DRIVER_FILE = uuid.UUID(make_cap.FLASH_DRIVER_FILE).bytes_le


def make(tmp_path, *args):
    driver = tmp_path / "driver.efi"
    driver.write_bytes(b"MZ" + bytes(range(256)) * 8)
    out = tmp_path / "IMAGE.CAP"
    subprocess.run([sys.executable, str(TOOL), "--driver", str(driver), "-o", str(out), *args], check=True)
    return driver.read_bytes(), out.read_bytes()


def test_header_identity_and_digest(tmp_path):
    _, image = make(tmp_path, "--model", "TARNE B100Q-L", "--version-high", "41", "--version-low", "07")
    guid, header_size, _, size, offset = struct.unpack_from("<16sIIIH", image)
    assert (guid, header_size, size, offset) == (CAPSULE, 4096, len(image), 4096)
    signature, model, high, low, date, digest = struct.unpack_from("<8s32s8s8s16s32s", image, 32)
    assert signature == b"VORNFWID" and model.rstrip(b"\0") == b"TARNE B100Q-L"
    assert (high.rstrip(b"\0"), low.rstrip(b"\0"), date.rstrip(b"\0")) == (b"41", b"07", b"12/01/2026")
    zeroed = bytearray(image)
    zeroed[32 + 72:32 + 104] = bytes(32)
    assert hashlib.sha256(zeroed).digest() == digest
    assert image[4096 + 40:4096 + 44] == b"_FVH"


def test_the_driver_sits_in_an_lzma_section_with_its_size(tmp_path):
    driver, image = make(tmp_path)
    volume = image[4096:]
    header_length = struct.unpack_from("<H", volume, 48)[0]
    file = volume[header_length:]
    assert file[18] == 0x0B, "a volume-image file"
    section = file[24:]
    assert section[3] == 0x01 and section[8] == 0x02, "compressed, LZMA"
    stream = section[9:struct.unpack("<I", section[:3] + b"\0")[0]]
    declared = struct.unpack_from("<Q", stream, 5)[0]
    inner = lzma.decompress(stream, format=lzma.FORMAT_ALONE)
    assert len(inner) == declared and inner[3] == 0x17
    assert DRIVER_FILE in inner and driver in inner
