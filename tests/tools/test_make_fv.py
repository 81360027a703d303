"""The firmware volume generator, read back by an independent walker of the volume format."""

import json
import pathlib
import struct
import subprocess
import sys
import uuid

import pytest

TOOL = pathlib.Path(__file__).resolve().parents[2] / "tools" / "make_fv.py"
sys.path.insert(0, str(TOOL.parent))
import make_fv  # noqa: E402
SETUP_DATA_SUBTYPE = "FE612B72-203C-47B1-8560-A66D946EB371"
DRIVER = "320A5CF7-0DA5-428D-B7FA-BAF4FF8EB651"
LOGO = "1B0C7E52-6A39-4F5E-8D64-0A5E9C2B7F11"
FONT = "5D2E4A10-93B8-4C61-A7F2-3E8B1C0D9A44"


def build(tmp_path, files, **variables):
    manifest = tmp_path / "volume.json"
    manifest.write_text(json.dumps({"files": files}))
    out = tmp_path / "out.fv"
    args = [sys.executable, str(TOOL), str(manifest), "-o", str(out)]
    for name, value in variables.items():
        args += ["--set", f"{name}={value}"]
    result = subprocess.run(args, capture_output=True, text=True)
    return result, out


def walk(volume):
    """Checks the volume header and every file and section; returns {name: (type, [sections])}."""
    zero, fs_guid, length, signature, attributes, header_length, _, ext, _, revision = struct.unpack_from(
        "<16s16sQ4sIHHHBB", volume)
    assert signature == b"_FVH" and revision == 2 and ext == 0
    assert uuid.UUID(bytes_le=fs_guid) == uuid.UUID(make_fv.FFS2_FILE_SYSTEM_GUID)
    assert length == len(volume)
    assert sum(struct.unpack_from(f"<{header_length // 2}H", volume)) & 0xFFFF == 0
    blocks, block_size = struct.unpack_from("<II", volume, 0x38)
    assert blocks * block_size == length and struct.unpack_from("<II", volume, 0x40) == (0, 0)
    assert attributes & 0x800  # erase polarity 1: free space is 0xFF

    files = {}
    offset = header_length
    while offset + 24 <= length and volume[offset:offset + 24] != b"\xff" * 24:
        assert offset % 8 == 0
        header = bytearray(volume[offset:offset + 24])
        size = int.from_bytes(header[20:23], "little")
        body = volume[offset + 24:offset + size]
        assert header[23] == 0xF8  # construction, header valid and data valid, inverted
        assert (sum(body) + header[17]) & 0xFF == 0  # the file checksum
        header[17] = header[23] = 0
        assert sum(header) & 0xFF == 0  # the header checksum, with those two at zero
        sections = []
        if header[18] != 0x01:  # all but raw files hold sections
            at = 0
            while at < len(body):
                assert at % 4 == 0
                section_size = int.from_bytes(body[at:at + 3], "little")
                sections.append((body[at + 3], body[at + 4:at + section_size]))
                at = (at + section_size + 3) // 4 * 4
            assert at - (-section_size % 4) == len(body), "the last section is padded"
        files[str(uuid.UUID(bytes_le=bytes(header[:16]))).upper()] = (header[18], sections if sections else body)
        offset = (offset + size + 7) // 8 * 8
    assert set(volume[offset:]) <= {0xFF}
    return files


def test_driver_file_carries_its_sections_in_order_and_unpadded(tmp_path):
    (tmp_path / "setup.efi").write_bytes(b"MZ" + bytes(301))
    (tmp_path / "setup_data.bin").write_bytes(b"\x01\x02\x03\x04\x05")  # odd length: would be padded
    result, out = build(tmp_path, [{"name": DRIVER, "type": "driver", "sections": [
        {"type": "pe32", "path": "{build}/setup.efi"},
        {"type": "ui", "text": "VornSetup"},
        {"type": "freeform", "subtype": SETUP_DATA_SUBTYPE, "path": "{build}/setup_data.bin"},
    ]}], build=tmp_path)
    assert result.returncode == 0, result.stderr
    kind, sections = walk(out.read_bytes())[DRIVER]
    assert kind == 0x07
    assert [t for t, _ in sections] == [0x10, 0x15, 0x18]
    assert sections[0][1] == b"MZ" + bytes(301)
    assert sections[1][1].decode("utf-16-le") == "VornSetup\0"
    assert uuid.UUID(bytes_le=sections[2][1][:16]) == uuid.UUID(SETUP_DATA_SUBTYPE)
    assert sections[2][1][16:] == b"\x01\x02\x03\x04\x05"


def test_several_files_each_aligned_and_readable(tmp_path):
    (tmp_path / "logo.bmp").write_bytes(b"BM" + bytes(13))
    (tmp_path / "font.bin").write_bytes(bytes(range(7)))
    result, out = build(tmp_path, [
        {"name": LOGO, "type": "freeform", "sections": [{"type": "raw", "path": "logo.bmp"}]},
        {"name": FONT, "type": "raw", "path": "font.bin"},
        {"name": DRIVER, "type": "application", "sections": [{"type": "ui", "text": "x"}]},
    ])
    assert result.returncode == 0, result.stderr
    files = walk(out.read_bytes())
    assert files[LOGO] == (0x02, [(0x19, b"BM" + bytes(13))])
    assert files[FONT] == (0x01, bytes(range(7)))
    assert files[DRIVER][0] == 0x09


@pytest.mark.parametrize("files, message", [
    ([{"name": DRIVER, "type": "driver", "sections": [{"type": "pe32", "path": "missing.efi"}]}], "cannot read"),
    ([{"name": DRIVER, "type": "driver", "sections": [{"type": "depex", "path": "x"}]}], "unknown section type"),
    ([{"name": DRIVER, "type": "peim", "sections": []}], "unknown file type"),
    ([{"name": "not-a-guid", "type": "raw", "path": "x"}], "not a GUID"),
    ([{"name": DRIVER, "type": "freeform", "sections": []}, {"name": DRIVER.lower(), "type": "freeform", "sections": []}],
     "same name"),
    ([{"name": DRIVER, "type": "driver", "sections": [{"type": "pe32", "path": "{nowhere}/a.efi"}]}], "unset variable"),
])
def test_bad_manifests_fail_with_a_reason(tmp_path, files, message):
    result, out = build(tmp_path, files)
    assert result.returncode != 0 and message in result.stderr
    assert not out.exists()
