"""Every GUID is written once in each language: a C++ source that needs a variable's, a protocol's or
a form set's GUID includes the header that defines it, and a Python script imports it, so that a
typo in a second copy cannot make the driver look under a GUID nobody writes. Data files (the setup
data, the picture manifest, the volume manifest) are the outside's own record and are not counted."""

from __future__ import annotations

import re
import subprocess
from collections import defaultdict
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CPP_SUFFIXES = {".h", ".hpp", ".c", ".cc", ".cpp", ".inc"}
PYTHON_SUFFIXES = {".py"}

_NUMBER = r"(0[xX][0-9A-Fa-f]+|\d+)[uUlL]*"
_SEP = r"\s*,\s*"
# {0x7B59104A, 0xC00D, 0x4158, {0x87, 0xFF, ...}}, over lines, in hexadecimal or decimal.
CPP_GUID = re.compile(r"\{\s*" + _SEP.join([_NUMBER] * 3) + _SEP + r"\{\s*" + _SEP.join([_NUMBER] * 8) +
                      r"\s*,?\s*\}\s*,?\s*\}")
# "7B59104A-C00D-4158-87FF-F04D6396A915" in either case.
TEXT_GUID = re.compile(r"(?<![0-9A-Fa-f-])[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"
                       r"(?![0-9A-Fa-f-])")


def _cpp_values(text: str):
    for match in CPP_GUID.finditer(text):
        d1, d2, d3, *d4 = (int(number, 0) for number in match.groups())
        yield match.start(), f"{d1:08X}-{d2:04X}-{d3:04X}-{d4[0]:02X}{d4[1]:02X}-" + "".join(f"{b:02X}" for b in d4[2:])


def _text_values(text: str):
    for match in TEXT_GUID.finditer(text):
        yield match.start(), match.group(0).upper()


def sources(root: Path) -> list[str]:
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"], cwd=root,
                            capture_output=True, text=True, check=True).stdout.split("\n")
    return sorted(name for name in listed if name and not name.startswith("build/") and (root / name).is_file())


def duplicates(root: Path, files: list[str] | None = None) -> dict[str, list[str]]:
    """Each GUID written in more than one place of one language: "C++ 7B59104A-..." -> its places.
    This file's own cases are left out."""
    places: dict[str, list[str]] = defaultdict(list)
    for name in files if files is not None else sources(root):
        if (root / name).resolve() == Path(__file__).resolve():
            continue
        suffix = Path(name).suffix
        if suffix in CPP_SUFFIXES:
            language, values = "C++", _cpp_values
        elif suffix in PYTHON_SUFFIXES:
            language, values = "Python", _text_values
        else:
            continue
        text = (root / name).read_text(errors="replace")
        for offset, value in values(text):
            places[f"{language} {value}"].append(f"{name}:{text.count(chr(10), 0, offset) + 1}")
    return {value: where for value, where in sorted(places.items()) if len(where) > 1}


def test_a_guid_written_twice_is_found_in_any_spelling(tmp_path):
    (tmp_path / "core").mkdir()
    (tmp_path / "core" / "a.h").write_text(
        "inline constexpr efi::Guid kOne = {\n    0x7B59104A, 0xC00D, 0x4158, {0x87, 0xFF, 0xF0, 0x4D, 0x63, 0x96, 0xA9, 0x15}};\n"
        "inline constexpr efi::Guid kOther = {0x11, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};\n")
    (tmp_path / "core" / "b.cpp").write_text(
        "\n\nconstexpr efi::Guid kCopy{0x7b59104a, 0xc00d, 0x4158, {0x87, 0xff, 0xf0, 0x4d, 0x63, 0x96, 0xa9, 0x15}};\n")
    (tmp_path / "one.py").write_text('BOARD = uuid.UUID("7B59104A-C00D-4158-87FF-F04D6396A915")\n')
    (tmp_path / "two.py").write_text('X = "7b59104a-c00d-4158-87ff-f04d6396a915"\nY = "00000011-0000-0000-0102-030405060708"\n')
    (tmp_path / "setup.toml").write_text('guid = "7B59104A-C00D-4158-87FF-F04D6396A915"\n')
    found = duplicates(tmp_path, ["core/a.h", "core/b.cpp", "one.py", "two.py", "setup.toml"])
    assert found == {
        "C++ 7B59104A-C00D-4158-87FF-F04D6396A915": ["core/a.h:1", "core/b.cpp:3"],
        "Python 7B59104A-C00D-4158-87FF-F04D6396A915": ["one.py:1", "two.py:1"],
    }


def test_every_guid_of_the_sources_has_one_definition():
    found = duplicates(ROOT)
    assert not found, "GUIDs written more than once (include or import the one definition):\n" + "\n".join(
        f"  {value}: {', '.join(where)}" for value, where in found.items())
