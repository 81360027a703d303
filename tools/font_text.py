#!/usr/bin/python3
"""Gathers the characters that setup's fonts must draw, and checks that a font draws them.

    font_text.py collect --output TEXT SOURCE...    every character of the sources, once
    font_text.py check FONT TEXT [--font-number N] [--remove-on-failure]
                                                    fails when the font lacks one of them

The sources are the string table, its gettext files and the board's string tables: taking every
character of each file is simpler than parsing them and costs only ASCII, which every subset holds
anyway. There is no per-glyph fallback on the firmware, so a character missing from the font would
show as an empty box: the check stops the build instead.
"""

from __future__ import annotations

import argparse
import pathlib
import sys
import unicodedata

REPORT_LIMIT = 20  # missing characters listed; the rest are counted


def drawable(character: str) -> bool:
    # Line breaks, tabs and other controls are layout, not glyphs.
    return unicodedata.category(character)[0] != "C"


def collect(sources: list[pathlib.Path]) -> str:
    characters: set[str] = set()
    for source in sources:
        characters |= set(source.read_text(encoding="utf-8"))
    return "".join(sorted(c for c in characters if drawable(c)))


def missing_from(font: pathlib.Path, font_number: int, text: str) -> list[str]:
    from fontTools.ttLib import TTFont  # Debian's python3-fonttools; only the check needs it

    cmap = TTFont(str(font), fontNumber=font_number).getBestCmap()
    return [c for c in text if not c.isspace() and ord(c) not in cmap]


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    gather = commands.add_parser("collect")
    gather.add_argument("--output", type=pathlib.Path, required=True)
    gather.add_argument("sources", type=pathlib.Path, nargs="+")
    check = commands.add_parser("check")
    check.add_argument("font", type=pathlib.Path)
    check.add_argument("text", type=pathlib.Path)
    check.add_argument("--font-number", type=int, default=0)
    check.add_argument("--remove-on-failure", action="store_true",
                       help="delete the font when it fails, so that the next build makes it again")
    args = parser.parse_args(argv)

    if args.command == "collect":
        text = collect(args.sources)
        if not args.output.exists() or args.output.read_text(encoding="utf-8") != text:
            args.output.parent.mkdir(parents=True, exist_ok=True)
            args.output.write_text(text, encoding="utf-8")
        return 0

    missing = missing_from(args.font, args.font_number, args.text.read_text(encoding="utf-8"))
    if missing:
        shown = " ".join(f"{c} U+{ord(c):04X}" for c in missing[:REPORT_LIMIT])
        more = f" and {len(missing) - REPORT_LIMIT} more" if len(missing) > REPORT_LIMIT else ""
        print(f"font_text: error: {args.font.name} lacks {len(missing)} characters of setup's texts: "
              f"{shown}{more}", file=sys.stderr)
        if args.remove_on_failure:
            args.font.unlink(missing_ok=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
