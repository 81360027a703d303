#!/usr/bin/python3
"""Render the setup's pictures from resources/pictures/manifest.toml.

Each entry is drawn from its SVG (resources/pictures/...) or from a parametric family below
("gen:NAME"), rendered by rsvg-convert into PNG, the format the picture decoders read. Pictures by
id go into one packed picture file, served by the board's picture provider; pictures by file GUID
become one firmware-volume file each. The tool writes a volume-manifest fragment listing both, the
header that names every picture for the code (resources/picture_ids.h), and on request a contact
sheet of everything drawn. A manifest with an entry it cannot draw, or with an id or file that two
entries claim, fails the build.

Packed picture file: "VPIC", u32 count, then count records {u16 id, u16 reserved, u32 offset,
u32 size} sorted by id (offsets from the start of the file), then the PNG data.
"""

import argparse
import concurrent.futures
import json
import math
import os
import struct
import subprocess
import sys
import tomllib
import uuid

PACK_MAGIC = b"VPIC"
PACK_RECORD = struct.Struct("<HHII")
PACK_HEADER = struct.Struct("<4sI")
RENDER_JOBS = 3  # rsvg-convert runs at once; several builds share a machine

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


def button_strip(*states):
    """Consecutive pictures of one button, one state a frame."""
    faces = [button(state) for state in states]

    def draw(w, h, frame):
        return faces[frame](w, h, frame)
    return draw


def tab(w, h, _):
    # Every tab shows this one picture, the chosen one too: a quiet face whose text colour alone
    # tells the chosen tab, so no tab may carry the accent's mark of a selection.
    return svg(w, h, f'<rect x="12" y="{h - 2}" width="{w - 24}" height="1" fill="{LINE}"/>'
                     f'<rect width="{w}" height="{h - 2}" fill="{RAISED}" fill-opacity="0.35"/>')


def divider_h(w, h, _):
    return svg(w, h, f'<rect width="{w}" height="{h}" fill="{LINE}"/>')


def divider_v(w, h, _):
    return svg(w, h, f'<rect x="{(w - 1) / 2}" y="2" width="1" height="{h - 4}" fill="{LINE}"/>')


def top_bar_strip(w, h, _):
    return svg(w, h, f'<rect width="{w}" height="{h}" fill="{SURFACE}"/>'
                     f'<rect y="{h - 1}" width="{w}" height="1" fill="{LINE}"/>')


def switch(on, state):
    """Two halves under the switch's two texts ("On" left, "Off" right): the half of the current
    value carries the thumb, cyan for on and grey for off, so that the texts are never covered and
    the two values never look alike; other switches than a row's stretch the picture, so it holds
    no circles."""
    def draw(w, h, _):
        r = h / 2
        half = w / 2
        thumb_x = 2 if on else half
        fill, edge, opacity = (ACCENT, ACCENT, 0.35) if on else (MUTED, MUTED, 0.25)
        if state == "disabled":
            fill, edge, opacity = DISABLED, DISABLED, 0.25
        line, width = (TEXT, 1.5) if state in ("focused", "hovered_focused") else (LINE, 1)
        body = (f'<rect x="0.75" y="0.75" width="{w - 1.5}" height="{h - 1.5}" rx="{r - 0.75}" '
                f'fill="{INK}" stroke="{line}" stroke-width="{width}"/>')
        body += (f'<rect x="{thumb_x}" y="2" width="{half - 2}" height="{h - 4}" rx="{r - 2}" fill="{fill}" '
                 f'fill-opacity="{opacity}" stroke="{edge}" stroke-width="1"/>')
        if state in ("hovered", "hovered_focused"):
            body += (f'<rect x="1" y="1" width="{w - 2}" height="{h - 2}" rx="{r - 1}" fill="{TEXT}" '
                     f'fill-opacity="0.08"/>')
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


def list_chevron(focused):
    """The small button at the right end of a one-of value box: a chevron that points down."""
    def draw(w, h, _):
        colour = ACCENT if focused else MUTED
        x, y = w / 2, h / 2
        chevron = (f'<path d="M{x - 4.5} {y - 2.25} L{x} {y + 2.25} L{x + 4.5} {y - 2.25}" fill="none" '
                   f'stroke="{colour}" stroke-width="1.75" stroke-linecap="round" stroke-linejoin="round"/>')
        return svg(w, h, chevron)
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


def fan_spin(count, colour=ACCENT):
    def draw(w, h, frame):
        c = w / 2
        angle = frame * (360 / 3 / count)
        blade = (f'<path d="M{c} {c} C{c - 4} {c - 10} {c + 2} {c - 20} {c + 10} {c - 19} '
                 f'C{c + 12} {c - 12} {c + 6} {c - 4} {c} {c}Z" fill="{colour}"/>')
        blades = "".join(f'<g transform="rotate({angle + 120 * i} {c} {c})">{blade}</g>' for i in range(3))
        return svg(w, h, f'<circle cx="{c}" cy="{c}" r="{c - 1.5}" fill="none" stroke="{LINE}" stroke-width="2"/>'
                         f'{blades}<circle cx="{c}" cy="{c}" r="4" fill="{INK}" stroke="{colour}" stroke-width="1.5"/>')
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
    "collapse": "M7 19 L12 14 L17 19 M7 14 L12 9 L17 14",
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


FONT = "DejaVu Sans"  # Debian's fonts-dejavu-core; captions and scales are the only text in pictures


def text(x, y, content, size, fill, anchor="start", weight="normal", opacity=1):
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
            f'fill="{fill}" fill-opacity="{opacity}" text-anchor="{anchor}">{content}</text>')


# The icon glyphs: one style for every icon of the setup, drawn on a 24-unit grid with 2-unit
# round strokes and no fills but small dots (resources/pictures/README.md).
GLYPHS = {
    "setup": '<path d="M4 7h8M16 7h4M4 12h2M10 12h10M4 17h10M18 17h2"/>'
             '<circle cx="14" cy="7" r="2"/><circle cx="8" cy="12" r="2"/><circle cx="16" cy="17" r="2"/>',
    "continue": '<circle cx="12" cy="12" r="9"/><path d="M8 12h7.5M12.5 8.5 16 12l-3.5 3.5"/>',
    "shell": '<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M7 10l3 2.2L7 14.4M12.5 15h4.5"/>',
    "boot_order": '<path d="M9 7h11M9 12h11M9 17h11"/><circle cx="4.8" cy="7" r=".6"/>'
                  '<circle cx="4.8" cy="12" r=".6"/><circle cx="4.8" cy="17" r=".6"/>',
    "boot_menu": '<rect x="3" y="6" width="18" height="12" rx="2"/><path d="M7 12h5"/>'
                 '<circle cx="16.5" cy="12" r=".6"/>',
    "globe": '<circle cx="12" cy="12" r="9"/><ellipse cx="12" cy="12" rx="3.8" ry="9"/><path d="M3 12h18"/>',
    "account": '<circle cx="12" cy="8.5" r="3.5"/><path d="M5 19.5c.6-3.6 3.3-5.5 7-5.5s6.4 1.9 7 5.5"/>',
    "fixed_ip": '<rect x="9" y="3" width="6" height="5" rx="1"/><rect x="3" y="16" width="6" height="5" rx="1"/>'
                '<rect x="15" y="16" width="6" height="5" rx="1"/><path d="M12 8v4M6 16v-4h12v4"/>',
    "usb": '<rect x="7" y="9" width="10" height="12" rx="2"/><path d="M9.5 9V3.5h5V9"/>'
           '<circle cx="11" cy="6" r=".4"/><circle cx="13" cy="6" r=".4"/>',
    "chip": '<rect x="7" y="7" width="10" height="10" rx="1.5"/>'
            '<path d="M10 4v3M14 4v3M10 17v3M14 17v3M4 10h3M4 14h3M17 10h3M17 14h3"/>',
    "drive": '<rect x="3" y="8" width="18" height="9" rx="2"/><path d="M6.5 12.5h6"/>'
             '<circle cx="16.5" cy="12.5" r=".6"/>',
    "pulse": '<path d="M3 12.5h4l2.2-5 4.4 10 2.2-5H21"/>',
    "download": '<path d="M7 17.5H6a4 4 0 0 1-.4-8A6 6 0 0 1 17.2 8 4.6 4.6 0 0 1 18 17.5h-1"/>'
                '<path d="M12 11v9M9 17l3 3 3-3"/>',
    "leaf": '<path d="M6 18C6 10 10 6 19 5c0 9-4 13-11 13zM6 18l6-6"/>',
    "balance": '<path d="M4 14c2.7-5.3 5.3-5.3 8 0s5.3 5.3 8 0"/>',
    "bolt": '<path d="M13 3 6 13h5l-1 8 7-10h-5z"/>',
    "sliders": '<path d="M6 4v16M12 4v16M18 4v16"/><circle cx="6" cy="15" r="2"/>'
               '<circle cx="12" cy="8" r="2"/><circle cx="18" cy="13" r="2"/>',
    "back": '<path d="M19 12H6M11 6.5 5.5 12l5.5 5.5"/>',
}


def glyph(name, x, y, size, colour, width=2):
    """A glyph at (x, y), `size` pixels square, its stroke `width` on the 24-unit grid."""
    scale = size / 24
    return (f'<g transform="translate({x} {y}) scale({scale})" fill="none" stroke="{colour}" '
            f'stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round">{GLYPHS[name]}</g>')


def state_face(w, h, state, r=RADIUS * 1.5):
    """The face of a large control by state: quiet, lifted with an accent underline, accent-ringed."""
    if state == "focused":
        return (f'<rect x="0.75" y="0.75" width="{w - 1.5}" height="{h - 1.5}" rx="{r}" fill="{ACCENT}" '
                f'fill-opacity="0.14" stroke="{ACCENT}" stroke-width="1.5"/>')
    if state == "hovered":
        return (f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="{r}" fill="{RAISED}" stroke="#3A4756"/>'
                f'<rect x="{r + 4}" y="{h - 3}" width="{w - 2 * r - 8}" height="2" rx="1" fill="{ACCENT}"/>')
    return f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="{r}" fill="{SURFACE}" stroke="{LINE}"/>'


GLYPH_COLOUR = {"normal": MUTED, "hovered": TEXT, "focused": ACCENT}

# Front page panels: glyph, caption and a short line under it (the captions live only here).
FRONT_PANELS = {
    "setup": ("setup", "Enter Setup", "Change the settings"),
    "continue": ("continue", "Continue", "Leave and start up"),
    "shell": ("shell", "UEFI Shell", "Open the command line"),
    "boot_order": ("boot_order", "Boot Order", "Arrange the boot devices"),
    "boot_menu": ("boot_menu", "Boot Menu", "Start one device now"),
}


def front_panel(kind, state):
    def draw(w, h, _):
        name, caption, line = FRONT_PANELS[kind]
        return svg(w, h, state_face(w, h, state) + glyph(name, 20, 20, 36, GLYPH_COLOUR[state]) +
                   text(20, 88, caption, 17, TEXT, weight="bold") +
                   text(20, 107, line, 11, MUTED if state == "normal" else "#C9CED3"))
    return draw


def tile(name):
    """A tile of the update-method and connection choices (normal, hovered, focused): the glyph on a
    face; the tile's label is the control's own text below it."""
    def draw(w, h, frame):
        state = STATES_3[frame]
        size = min(w, h) * 0.45
        return svg(w, h, state_face(w, h, state) +
                   glyph(name, (w - size) / 2, (h - size) / 2, size, GLYPH_COLOUR[state], 1.75))
    return draw


def round_button(state):
    """The back button of the boot popups: an arrow in a circle (normal, hovered, focused)."""
    def draw(w, h, _):
        return round_button_face(w, h, state)
    return draw


def round_button_face(w, h, state):
    c, r = w / 2, w / 2 - 1
    ring = {"normal": f'fill="none" stroke="{LINE}" stroke-width="1.5"',
            "hovered": f'fill="{RAISED}" stroke="#3A4756" stroke-width="1.5"',
            "focused": f'fill="{ACCENT}" fill-opacity="0.14" stroke="{ACCENT}" stroke-width="1.5"'}[state]
    size = w * 0.5
    return svg(w, h, f'<circle cx="{c}" cy="{c}" r="{r - 0.75}" {ring}/>' +
               glyph("back", c - size / 2, c - size / 2, size, GLYPH_COLOUR[state]))


def back_arrow(focused):
    def draw(w, h, _):
        return svg(w, h, glyph("back", (w - 20) / 2, (h - 20) / 2, 20, ACCENT if focused else MUTED, 2.2))
    return draw


def icon(name, colour, width=2):
    def draw(w, h, _):
        return svg(w, h, glyph(name, 0, 0, min(w, h), colour, width))
    return draw


def emblem(name):
    """A large emblem: the glyph in a quiet disc."""
    def draw(w, h, _):
        c, r = w / 2, min(w, h) / 2 - 1
        size = r * 1.1
        return svg(w, h, f'<circle cx="{c}" cy="{h / 2}" r="{r}" fill="{SURFACE}" stroke="{LINE}" stroke-width="1.5"/>' +
                   glyph(name, c - size / 2, h / 2 - size / 2, size, ACCENT, 1.5))
    return draw


def step_button(direction):
    """The previous and next buttons of the tuning dial: a chevron in a thin ring."""
    def draw(w, h, _):
        c = w / 2
        d = "M14 7l-5 5 5 5" if direction < 0 else "M10 7l5 5-5 5"
        return svg(w, h, f'<circle cx="{c}" cy="{c}" r="{c - 1}" fill="{SURFACE}" stroke="{LINE}" stroke-width="1.5"/>'
                         f'<g transform="scale({w / 24})" fill="none" stroke="{TEXT}" stroke-width="2" '
                         f'stroke-linecap="round" stroke-linejoin="round"><path d="{d}"/></g>')
    return draw


def spin_arrow(up):
    def draw(w, h, _):
        d = f"M{w / 2 - 4} {h / 2 + 2} L{w / 2} {h / 2 - 2} L{w / 2 + 4} {h / 2 + 2}" if up else \
            f"M{w / 2 - 4} {h / 2 - 2} L{w / 2} {h / 2 + 2} L{w / 2 + 4} {h / 2 - 2}"
        return svg(w, h, f'<path d="{d}" fill="none" stroke="{MUTED}" stroke-width="1.75" '
                         f'stroke-linecap="round" stroke-linejoin="round"/>')
    return draw


# The four tuning modes of the dashboard's dial: the colour the template gives the mode's label,
# the share of the gauge lit, and the glyph in its middle.
TUNING_MODES = [("#6CE55A", 0.2, "leaf"), (TEXT, 0.5, "balance"), ("#FF0037", 0.85, "bolt"), (ACCENT, 1.0, "sliders")]
DIAL_SWEEP = 270  # degrees; the gauge is open at the bottom


def arc(cx, cy, r, start, sweep):
    """An SVG arc path from angle `start` (degrees, clockwise from the top) over `sweep` degrees."""
    def point(a):
        t = math.radians(a)
        return cx + r * math.sin(t), cy - r * math.cos(t)
    (x0, y0), (x1, y1) = point(start), point(start + sweep)
    return f"M{x0:.2f} {y0:.2f} A{r} {r} 0 {1 if sweep > 180 else 0} 1 {x1:.2f} {y1:.2f}"


def dial(big):
    def draw(w, h, frame):
        colour, share, name = TUNING_MODES[frame]
        if not big:
            return svg(w, h, level_rail(h, colour, share))
        cx, cy = w / 2, h / 2 + 3
        r = min(w, h) / 2 - 6
        start = -DIAL_SWEEP / 2
        body = (f'<path d="{arc(cx, cy, r, start, DIAL_SWEEP)}" fill="none" stroke="{LINE}" '
                f'stroke-width="6" stroke-linecap="round"/>'
                f'<path d="{arc(cx, cy, r, start, DIAL_SWEEP * share)}" fill="none" stroke="{colour}" '
                f'stroke-width="6" stroke-linecap="round"/>')
        size = r * 0.9
        body += glyph(name, cx - size / 2, cy - size / 2, size, colour, 1.75)
        return svg(w, h, body)
    return draw


def level_rail(h, colour, share):
    """The small dial stands where the mode labels are, so it is only a thin rail at its left
    edge, lit from the bottom as far as the mode goes."""
    top, bottom = 2, h - 2
    lit = top + (bottom - top) * (1 - share)
    return (f'<line x1="1.5" y1="{top}" x2="1.5" y2="{bottom}" stroke="{LINE}" stroke-width="2" '
            f'stroke-linecap="round"/>'
            f'<line x1="1.5" y1="{lit}" x2="1.5" y2="{bottom}" stroke="{colour}" stroke-width="2" '
            f'stroke-linecap="round"/>')


def fan_point(w, h, frame):
    """A point of the fan page's curve: normal, hovered, focused (being dragged)."""
    c = w / 2
    if frame == 0:
        return svg(w, h, f'<circle cx="{c}" cy="{c}" r="5.5" fill="{INK}" stroke="{ACCENT}" stroke-width="2"/>')
    halo = f'<circle cx="{c}" cy="{c}" r="{c - 0.5}" fill="{ACCENT}" fill-opacity="0.25"/>' if frame == 2 else ""
    return svg(w, h, halo + f'<circle cx="{c}" cy="{c}" r="6" fill="{ACCENT}" stroke="{TEXT}" stroke-width="1.5"/>')


def chart_scale(plot, x_ticks, y_ticks, label_size, disabled=False, units=True):
    """Axes and scale of a fan-curve chart: `plot` = (left, top, right, bottom) of the curve area in
    the picture; temperature 0-100 °C along x and duty 0-100 % up y, labelled at `x_ticks` and
    `y_ticks` (values in per cent of the axis); without `units` the labels are bare numbers."""
    def draw(w, h, _):
        left, top, right, bottom = plot
        label = DISABLED if disabled else MUTED
        grid = 0.05 if disabled else 0.09
        body = (f'<rect x="{left}" y="{top}" width="{right - left}" height="{bottom - top}" rx="2" '
                f'fill="{INK}" fill-opacity="{0.35 if disabled else 0.6}"/>')
        for v in y_ticks:
            y = bottom - (bottom - top) * v / 100
            if 0 < v:
                body += (f'<path d="M{left} {y:.1f}H{right}" stroke="{TEXT}" stroke-opacity="{grid}" '
                         f'stroke-dasharray="3 3"/>')
            body += text(left - 4, y + label_size * 0.35, f"{v}%" if units else str(v), label_size, label, "end")
        for v in x_ticks:
            x = left + (right - left) * v / 100
            if 0 < v < 100:
                body += (f'<path d="M{x:.1f} {top}V{bottom}" stroke="{TEXT}" stroke-opacity="{grid}" '
                         f'stroke-dasharray="3 3"/>')
            body += text(x, bottom + label_size + 3, f"{v}°C" if units else str(v), label_size, label, "middle")
        axis = DISABLED if disabled else "#5A6675"
        body += f'<path d="M{left} {top}V{bottom}H{right}" fill="none" stroke="{axis}" stroke-width="1.5"/>'
        return svg(w, h, body)
    return draw


def history_scale(w, h, _):
    """Scale of the dashboard's temperature history: the chart spans the whole picture, 0-100 °C."""
    body = ""
    for v in (25, 50, 75):
        y = h - h * v / 100
        body += f'<path d="M0 {y}H{w}" stroke="{TEXT}" stroke-opacity="0.08" stroke-dasharray="3 3"/>'
    body += f'<path d="M0 {h - 0.5}H{w}" stroke="{LINE}"/>'
    body += text(2, 9, "100°C", 8, MUTED) + text(2, h / 2 - 2, "50°C", 8, MUTED)
    return svg(w, h, body)


FAMILIES = {
    "button_normal": button("normal"), "button_focused": button("focused"), "button_hovered": button("hovered"),
    "button_normal_focused": button_strip("normal", "focused"),
    "tab": tab, "divider_h": divider_h, "divider_v": divider_v, "top_bar_strip": top_bar_strip,
    "clock_normal": clock(False), "clock_focused": clock(True), "readback_box": readback_box,
    "list_chevron_normal": list_chevron(False), "list_chevron_focused": list_chevron(True),
    "wave_bottom": wave(1), "wave_top": wave(-1), "slider_track": slider_track, "history_fill": history_fill,
    "tool_up": tool("up"), "tool_down": tool("down"), "tool_expand": tool("expand"),
    "tool_collapse": tool("collapse"),
    "tile_storage": tile("usb"), "tile_internet": tile("globe"), "tile_pppoe": tile("account"),
    "tile_fixed_ip": tile("fixed_ip"), "round_button_normal": round_button("normal"),
    "round_button_hovered": round_button("hovered"), "round_button_focused": round_button("focused"),
    "back_arrow_normal": back_arrow(False), "back_arrow_focused": back_arrow(True),
    "icon_monitor": icon("pulse", ACCENT), "icon_utility": icon("chip", ACCENT, 1.75),
    "icon_storage": icon("drive", ACCENT, 1.75), "network_progress": emblem("download"),
    "step_prev": step_button(-1), "step_next": step_button(1),
    "spin_up": spin_arrow(True), "spin_down": spin_arrow(False),
    "dial_big": dial(True), "dial_small": dial(False), "fan_point": fan_point,
    "fan_stopped": fan_spin(1, DISABLED), "history_scale": history_scale,
    # the fan page's chart: the curve area is 495 x 246 at (31, 21) of the picture
    "fan_chart_enabled": chart_scale((31, 21, 526, 267), range(0, 101, 20), range(0, 101, 20), 10),
    "fan_chart_disabled": chart_scale((31, 21, 526, 267), range(0, 101, 20), range(0, 101, 20), 10, True),
    # the dashboard's fan chart: the curve area is 236 x 143 at (17, 13)
    "fan_scale": chart_scale((17, 13, 253, 156), range(0, 101, 25), range(0, 101, 50), 7, units=False),
}
for _kind in FRONT_PANELS:
    for _state in STATES_3:
        FAMILIES[f"front_{_kind}_{_state}"] = front_panel(_kind, _state)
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


def frames_of(entry, source_dir):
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


def load_manifest(path):
    """The picture file's GUID and the entries, by symbolic name."""
    with open(path, "rb") as f:
        manifest = tomllib.load(f)
    return manifest.pop("picture_file")["guid"], manifest


def ids_of(entry):
    """The picture ids an entry covers (none for a file by GUID)."""
    if "id" not in entry:
        return range(0)
    return range(entry["id"], entry["id"] + entry.get("frames", 1))


def manifest_problems(manifest, source_dir):
    """What keeps the manifest from being drawn whole: entries without a source that exists,
    without exactly one of id and file, with a bad size, or whose ids or files another entry
    also claims."""
    problems, owner = [], {}
    for name, entry in manifest.items():
        if ("id" in entry) == ("file" in entry):
            problems.append(f"{name}: needs exactly one of id and file")
            continue
        size = entry.get("size")
        if not (isinstance(size, list) and len(size) == 2 and all(isinstance(v, int) and v > 0 for v in size)):
            problems.append(f"{name}: size must be [width, height] in pixels")
            continue
        if "file" in entry and entry.get("frames", 1) != 1:
            problems.append(f"{name}: a file by GUID holds one picture")
        for key in ids_of(entry) if "id" in entry else [entry["file"].upper()]:
            if key in owner:
                problems.append(f"{name}: {key} is also {owner[key]}")
            owner[key] = name
        if not any(True for _ in frames_of(entry, source_dir)):
            problems.append(f"{name}: no drawing for {entry['source']}")
    return problems


def constant_name(name):
    return "k" + "".join(part.capitalize() for part in name.split("_"))


def render_header(picture_file, manifest, source_name):
    lines = [
        f"// Generated by tools/pictures.py from {source_name}; edit the manifest, not this file.",
        "// The setup's pictures by name: ids in the picture file that the board's picture provider",
        "// serves, and the GUIDs of the firmware-volume files that hold one picture each.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        '#include "platform/uefi/base.h"',
        "",
        "namespace vorn::pictures {",
        "",
        f"inline constexpr efi::Guid kPictureFile = {guid_initializer(picture_file)};",
        "",
    ]
    for name, entry in manifest.items():
        lines.append(f"// {entry['role']}")
        if "file" in entry:
            lines.append(f"inline constexpr efi::Guid {constant_name(name)} = {guid_initializer(entry['file'])};")
            continue
        lines.append(f"inline constexpr uint16_t {constant_name(name)} = {entry['id']};")
        if entry.get("frames", 1) > 1:
            lines.append(f"inline constexpr uint16_t {constant_name(name)}Frames = {entry['frames']};")
    lines += ["", "}  // namespace vorn::pictures", ""]
    return "\n".join(lines)


def guid_initializer(text):
    guid = uuid.UUID(text)
    data1, data2, data3 = struct.unpack("<IHH", guid.bytes_le[:8])
    tail = ", ".join(f"0x{b:02X}" for b in guid.bytes_le[8:])
    return f"{{0x{data1:08X}, 0x{data2:04X}, 0x{data3:04X}, {{{tail}}}}}"


def write_if_changed(path, data):
    """Leaves an unchanged file alone, so that its dependents are not rebuilt."""
    try:
        with open(path) as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w") as f:
        f.write(data)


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
    parser.add_argument("-o", "--output", help="directory for the pictures, the pack and volume.json")
    parser.add_argument("--header", help="write the header of picture names here")
    parser.add_argument("--sheet", help="also write a contact sheet of every picture drawn")
    args = parser.parse_args()
    picture_file, manifest = load_manifest(args.manifest)
    source_dir = os.path.dirname(os.path.abspath(args.manifest))
    problems = manifest_problems(manifest, source_dir)
    if problems:
        for line in problems:
            print(f"{args.manifest}: {line}", file=sys.stderr)
        return 1
    if args.header:
        write_if_changed(args.header, render_header(picture_file, manifest, "resources/pictures/manifest.toml"))
    if args.output:
        draw_all(picture_file, manifest, source_dir, args.output, args.sheet)
    return 0


def draw_all(picture_file, manifest, source_dir, output, sheet):
    os.makedirs(output, exist_ok=True)
    jobs, by_id, by_file = [], {}, {}
    for name, entry in manifest.items():
        frames = list(frames_of(entry, source_dir))
        for i, text in frames:
            stem = name if len(frames) == 1 else f"{name}_{i:02}"
            png = os.path.join(output, stem + ".png")
            jobs.append((stem, text, entry["size"], png))
            if "file" in entry:
                by_file[entry["file"]] = png
            else:
                by_id[entry["id"] + i] = png
    with concurrent.futures.ThreadPoolExecutor(max_workers=RENDER_JOBS) as pool:
        list(pool.map(lambda job: render(job[1], *job[2], job[3]), jobs))

    pack = os.path.join(output, "picture_file.bin")
    write_pack(by_id, pack)
    files = [{"name": picture_file, "type": "freeform", "sections": [{"type": "raw", "path": pack}]}]
    files += [{"name": guid, "type": "freeform", "sections": [{"type": "raw", "path": png}]}
              for guid, png in sorted(by_file.items())]
    with open(os.path.join(output, "volume.json"), "w") as f:
        json.dump({"files": files}, f, indent=1)
    if sheet:
        contact_sheet([(stem, png) for stem, _, _, png in jobs], sheet)
    print(f"pictures: {len(jobs)} drawn")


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
