#!/usr/bin/python3
"""Render the setup's pictures from resources/pictures/manifest.toml.

Each entry is drawn from its SVG (resources/pictures/...) or from a parametric family below
("gen:NAME"), rendered by rsvg-convert into PNG, the format the picture decoders read. Pictures by
id go into one packed picture file, served by the board's picture provider; pictures by file GUID
become one firmware-volume file each. The tool writes a volume-manifest fragment listing both, a
contact sheet of everything drawn, and reports entries whose source does not exist yet (the build
does not fail on them).

Packed picture file: "VPIC", u32 count, then count records {u16 id, u16 reserved, u32 offset,
u32 size} sorted by id (offsets from the start of the file), then the PNG data.
"""

import argparse
import json
import math
import os
import struct
import subprocess
import sys
import tomllib

PACK_MAGIC = b"VPIC"
PACK_RECORD = struct.Struct("<HHII")
PACK_HEADER = struct.Struct("<4sI")

# The look (resources/pictures/README.md).
INK = "#0B0E13"
SURFACE = "#141A22"
RAISED = "#1C242E"
LINE = "#2A3440"
TEXT = "#FFFFFF"
MUTED = "#9FA0A0"
DISABLED = "#727271"
ACCENT = "#1CECFE"
RADIUS = 4


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">{body}</svg>')


def rounded(w, h, fill, stroke=None, width=1, r=RADIUS, opacity=1):
    s = f' stroke="{stroke}" stroke-width="{width}"' if stroke else ""
    o = width / 2 if stroke else 0
    return (f'<rect x="{o}" y="{o}" width="{w - 2 * o}" height="{h - 2 * o}" rx="{r}" '
            f'fill="{fill}" fill-opacity="{opacity}"{s}/>')


# --- parametric families: (width, height, frame index) -> SVG text ---------------------------

def button(state):
    def draw(w, h, _):
        if state == "focused":
            return svg(w, h, rounded(w, h, ACCENT, opacity=0.16) + rounded(w, h, "none", ACCENT, 1.5))
        if state == "hovered":
            return svg(w, h, rounded(w, h, RAISED, LINE, 1) +
                       f'<rect x="{RADIUS}" y="{h - 2}" width="{w - 2 * RADIUS}" height="1" fill="{ACCENT}"/>')
        return svg(w, h, rounded(w, h, RAISED, opacity=0.6))
    return draw


def tab(w, h, _):
    return svg(w, h, f'<rect x="12" y="{h - 3}" width="{w - 24}" height="3" rx="1.5" fill="{ACCENT}"/>'
                     f'<rect width="{w}" height="{h - 3}" fill="{ACCENT}" fill-opacity="0.08"/>')


def divider_h(w, h, _):
    return svg(w, h, f'<rect width="{w}" height="{h}" fill="{LINE}"/>')


def divider_v(w, h, _):
    return svg(w, h, f'<rect x="{(w - 1) / 2}" y="2" width="1" height="{h - 4}" fill="{LINE}"/>')


def top_bar_strip(w, h, _):
    return svg(w, h, f'<rect width="{w}" height="{h}" fill="{SURFACE}"/>'
                     f'<rect y="{h - 1}" width="{w}" height="1" fill="{LINE}"/>')


def switch(on, state):
    def draw(w, h, _):
        track = ACCENT if on else LINE
        knob = INK if on else TEXT
        if state == "disabled":
            track, knob = (DISABLED if on else RAISED), MUTED
        r = h / 2
        body = f'<rect x="1" y="1" width="{w - 2}" height="{h - 2}" rx="{r - 1}" fill="{track}"/>'
        if state in ("focused", "hovered_focused"):
            body = (f'<rect x="0.75" y="0.75" width="{w - 1.5}" height="{h - 1.5}" rx="{r - 0.75}" '
                    f'fill="{track}" stroke="{TEXT}" stroke-width="1.5"/>')
        if state in ("hovered", "hovered_focused"):
            body += f'<rect x="1" y="1" width="{w - 2}" height="{h - 2}" rx="{r - 1}" fill="{TEXT}" fill-opacity="0.14"/>'
        cx = w - r if on else r
        body += f'<circle cx="{cx}" cy="{r}" r="{r - 4}" fill="{knob}"/>'
        return svg(w, h, body)
    return draw


def clock(focused):
    def draw(w, h, _):
        if focused:
            return svg(w, h, rounded(w, h, ACCENT, opacity=0.12) + rounded(w, h, "none", ACCENT, 1.5))
        return svg(w, h, f'<rect x="0" y="{h - 2}" width="{w}" height="2" fill="{ACCENT}" fill-opacity="0.5"/>')
    return draw


def readback_box(w, h, _):
    return svg(w, h, rounded(w, h, INK, LINE, 1))


def listbox(focused):
    def draw(w, h, _):
        frame = rounded(w, h, ACCENT, opacity=0.14) + rounded(w, h, "none", ACCENT, 1.5) if focused \
            else rounded(w, h, RAISED, LINE, 1)
        colour = ACCENT if focused else MUTED
        x, y = w - 16, h / 2
        chevron = (f'<path d="M{x - 4} {y - 2} L{x} {y + 2} L{x + 4} {y - 2}" fill="none" '
                   f'stroke="{colour}" stroke-width="1.75" stroke-linecap="round" stroke-linejoin="round"/>')
        return svg(w, h, frame + chevron)
    return draw


def wave(phase_sign):
    def draw(w, h, frame):
        body = ""
        for k, alpha in ((0, 0.55), (1, 0.3), (2, 0.15)):
            points = []
            for x in range(0, w + 1, 5):
                t = 2 * math.pi * (x / w * (1.5 + 0.4 * k) + phase_sign * frame / 28 + k / 3)
                points.append(f"{x},{h / 2 + (h / 2 - 8) * math.sin(t) * (0.6 + 0.4 * math.sin(x / w * math.pi))}")
            body += (f'<polyline points="{" ".join(points)}" fill="none" stroke="{ACCENT}" '
                     f'stroke-opacity="{alpha}" stroke-width="1.5"/>')
        return svg(w, h, body)
    return draw


def fan_spin(count):
    def draw(w, h, frame):
        c = w / 2
        angle = frame * (360 / 3 / count)
        blade = (f'<path d="M{c} {c} C{c - 4} {c - 10} {c + 2} {c - 20} {c + 10} {c - 19} '
                 f'C{c + 12} {c - 12} {c + 6} {c - 4} {c} {c}Z" fill="{ACCENT}"/>')
        blades = "".join(f'<g transform="rotate({angle + 120 * i} {c} {c})">{blade}</g>' for i in range(3))
        return svg(w, h, f'<circle cx="{c}" cy="{c}" r="{c - 1.5}" fill="none" stroke="{LINE}" stroke-width="2"/>'
                         f'{blades}<circle cx="{c}" cy="{c}" r="4" fill="{INK}" stroke="{ACCENT}" stroke-width="1.5"/>')
    return draw


def slider_track(w, h, _):
    return svg(w, h, f'<rect width="{w}" height="{h}" rx="{h / 2}" fill="{LINE}"/>')


def history_fill(w, h, _):
    return svg(w, h, f'<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" '
                     f'stop-color="{ACCENT}" stop-opacity="0.45"/><stop offset="1" stop-color="{ACCENT}" '
                     f'stop-opacity="0"/></linearGradient></defs><rect width="{w}" height="{h}" fill="url(#g)"/>')


TOOL_PATHS = {
    "up": "M7 14 L12 9 L17 14",
    "down": "M7 10 L12 15 L17 10",
    "expand": "M7 9 L12 14 L17 9 M7 14 L12 19 L17 14",
}
STATES_3 = ("normal", "hovered", "focused")


def tool(kind):
    def draw(w, h, frame):
        state = STATES_3[frame]
        back = {"normal": "", "hovered": rounded(w, h, RAISED), "focused": rounded(w, h, ACCENT, opacity=0.16)}[state]
        colour = ACCENT if state != "normal" else MUTED
        return svg(w, h, back + f'<path d="{TOOL_PATHS[kind]}" fill="none" stroke="{colour}" stroke-width="2" '
                                f'stroke-linecap="round" stroke-linejoin="round"/>')
    return draw


FAMILIES = {
    "button_normal": button("normal"), "button_focused": button("focused"), "button_hovered": button("hovered"),
    "tab": tab, "divider_h": divider_h, "divider_v": divider_v, "top_bar_strip": top_bar_strip,
    "clock_normal": clock(False), "clock_focused": clock(True), "readback_box": readback_box,
    "listbox_normal": listbox(False), "listbox_focused": listbox(True),
    "wave_bottom": wave(1), "wave_top": wave(-1), "slider_track": slider_track, "history_fill": history_fill,
    "tool_up": tool("up"), "tool_down": tool("down"), "tool_expand": tool("expand"),
}
for _on in (True, False):
    for _state in ("normal", "focused", "hovered", "hovered_focused", "disabled"):
        FAMILIES[f"switch_{'on' if _on else 'off'}_{_state}"] = switch(_on, _state)


def family_for(name, frames):
    if name == "fan_spin":
        return fan_spin(frames)
    return FAMILIES.get(name)


# --- rendering and packing ------------------------------------------------------------------

def render(svg_text, w, h, out):
    subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-o", out], input=svg_text.encode(), check=True)


def frames_of(name, entry, source_dir):
    """Yields (frame index, SVG text) for an entry, or nothing when its source is missing."""
    w, h = entry["size"]
    count = entry.get("frames", 1)
    source = entry["source"]
    if source.startswith("gen:"):
        draw = family_for(source[4:], count)
        if draw is None:
            return
        for i in range(count):
            yield i, draw(w, h, i)
        return
    path = os.path.join(source_dir, source)
    if os.path.exists(path):
        with open(path) as f:
            text = f.read()
        for i in range(count):
            yield i, text


def contact_sheet(drawn, out):
    from PIL import Image, ImageDraw  # Debian's python3-pil; only the sheet needs it
    cell, label = 200, 14
    columns = 6
    rows = (len(drawn) + columns - 1) // columns
    sheet = Image.new("RGB", (columns * cell, rows * (cell + label)), (40, 40, 40))
    pen = ImageDraw.Draw(sheet)
    for n, (title, png) in enumerate(drawn):
        x, y = n % columns * cell, n // columns * (cell + label)
        picture = Image.open(png).convert("RGBA")
        picture.thumbnail((cell - 8, cell - 8))
        backdrop = Image.new("RGBA", picture.size, INK)
        sheet.paste(Image.alpha_composite(backdrop, picture).convert("RGB"), (x + 4, y + 4))
        pen.text((x + 4, y + cell), title[:32], fill=(220, 220, 220))
    sheet.save(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("manifest")
    parser.add_argument("-o", "--output", required=True, help="directory for the pictures")
    parser.add_argument("--sheet", help="also write a contact sheet of every picture drawn")
    args = parser.parse_args()
    with open(args.manifest, "rb") as f:
        manifest = tomllib.load(f)
    source_dir = os.path.dirname(os.path.abspath(args.manifest))
    picture_file = manifest.pop("picture_file")["guid"]
    os.makedirs(args.output, exist_ok=True)

    by_id, by_file, drawn, missing = {}, {}, [], []
    for name, entry in manifest.items():
        w, h = entry["size"]
        frames = list(frames_of(name, entry, source_dir))
        if not frames:
            missing.append(f"{name} ({entry.get('id', entry.get('file'))}, {w}x{h}, {entry['source']})")
            continue
        for i, text in frames:
            stem = name if len(frames) == 1 else f"{name}_{i:02}"
            png = os.path.join(args.output, stem + ".png")
            render(text, w, h, png)
            drawn.append((stem, png))
            if "file" in entry:
                by_file[entry["file"]] = png
            else:
                by_id[entry["id"] + i] = png

    pack = os.path.join(args.output, "picture_file.bin")
    write_pack(by_id, pack)
    files = [{"name": picture_file, "type": "freeform", "sections": [{"type": "raw", "path": pack}]}]
    files += [{"name": guid, "type": "freeform", "sections": [{"type": "raw", "path": png}]}
              for guid, png in sorted(by_file.items())]
    with open(os.path.join(args.output, "volume.json"), "w") as f:
        json.dump({"files": files}, f, indent=1)
    if args.sheet:
        contact_sheet(drawn, args.sheet)
    print(f"pictures: {len(drawn)} drawn, {len(missing)} missing")
    for line in missing:
        print(f"  missing: {line}")


def write_pack(by_id, out):
    ids = sorted(by_id)
    blobs = []
    for i in ids:
        with open(by_id[i], "rb") as f:
            blobs.append(f.read())
    offset = PACK_HEADER.size + PACK_RECORD.size * len(ids)
    table = b""
    for picture_id, blob in zip(ids, blobs):
        table += PACK_RECORD.pack(picture_id, 0, offset, len(blob))
        offset += len(blob)
    with open(out, "wb") as f:
        f.write(PACK_HEADER.pack(PACK_MAGIC, len(ids)) + table + b"".join(blobs))


if __name__ == "__main__":
    sys.exit(main())
