"""The flash utility on a real FAT USB drive: a firmware image made by tools/make_cap.py is browsed
to, identified, confirmed and written with a moving bar; the machine resets and the board reports
the new version. Truncated, altered and wrong-model images are refused with their messages, and
nothing is written."""

import subprocess
import sys
from pathlib import Path

import pytest
from conftest import lone_button_box
from vornvm.variables import UPDATE_REQUEST as UPDATE_GUID
from vornvm.variables import FLASH_PART as FLASH_PART_GUID

ROOT = Path(__file__).resolve().parents[2]
DRIVER = ROOT / "build/firmware/flash_driver.efi"
MAKE_CAP = ROOT / "tools/make_cap.py"
MODEL = "TARNE B100Q-L"

RUNNING = r"^vorn-board: firmware (.+) version (\d+) date (\S+)$"
SHOWN = r"^Vorn setup: flash utility shown$"
MARKED = r"^Vorn setup: update from storage marked$"
LISTS = r"^Vorn setup: flash utility lists (\S+), (\d+) entries$"
NO_DRIVER = r"^Vorn setup: no flash driver in the image$"
REFUSED = r"^Vorn setup: the flash driver refused the image$"
WRITTEN = r"^Vorn setup: firmware image written$"
IDENTIFIED = r"^Vorn setup: firmware image of (.+), version (\d+)$"

# The dialogs' panel, 0xFF2B2C2D, across the screen (design rows 229-579).
PANEL = (0x2B, 0x2C, 0x2D)
PANEL_ROW = 300
BAR = (100, 640, 770)  # the progress bar: x, y, width
BAR_COLOUR_MIN_RED = 0xC0

def make_cap(path, **fields):
    args = [sys.executable, str(MAKE_CAP), "--driver", str(DRIVER), "-o", str(path)]
    for name, value in fields.items():
        args += [f"--{name.replace('_', '-')}", value]
    subprocess.run(args, check=True)
    return path


def utility_drawn(shot):
    """The utility's page covers the POST screen's black corners."""
    return shot.convert("RGB").getpixel((8, 760)) != (0, 0, 0)


def panel_shown(shot):
    image = shot.convert("RGB")
    row = [image.getpixel((x, PANEL_ROW)) for x in range(0, image.size[0], 16)]
    return sum(1 for p in row if all(abs(a - b) <= 6 for a, b in zip(p, PANEL))) > len(row) // 2


def one_button_box(shot):
    """A notice, not a question: where the No button's left edge would be there is only panel."""
    return panel_shown(shot) and lone_button_box(shot)


def panel_gone(shot):
    return not panel_shown(shot)


def bar_filled(shot):
    """How far the bar has come: the share of its row in the bar's warm colour."""
    image = shot.convert("RGB")
    x, y, width = BAR
    row = [image.getpixel((x + i, y + 10)) for i in range(0, width, 10)]
    return sum(1 for p in row if p[0] >= BAR_COLOUR_MIN_RED and p[2] < 0x80) / len(row)


def open_file_list(make_machine, usb):
    """Powers on into the utility, takes the storage method and opens the USB drive (fs1)."""
    machine = make_machine(usb_dir=usb)
    machine.nvram.set("EnterJxUpdate", UPDATE_GUID, b"\x01")
    machine.power_on()
    running = machine.wait_for_trace(RUNNING)
    shown = machine.wait_for_trace(SHOWN, timeout=120)
    machine.wait_for_screen(utility_drawn, what="the flash utility")
    machine.screenshot("method")
    machine.press("ret")
    marked = machine.wait_for_trace(MARKED, since=shown.index)
    machine.press("ret")
    machine.wait_for_screen(panel_gone, what="the utility without the method page")
    machine.press("down")
    machine.press("ret")
    listed = machine.wait_for_trace(LISTS, since=marked.index)
    assert listed.match.group(1) == "fs1:\\", "the second volume is the USB drive"
    return machine, running, listed


def choose_file_and_read(machine, since):
    machine.press("ret")
    machine.wait_for_screen(panel_shown, what="Do you want to read this file?")
    machine.press("ret")


def test_an_image_is_identified_confirmed_and_written_then_the_board_runs_it(make_machine, tmp_path):
    usb = tmp_path / "usb"
    usb.mkdir()
    make_cap(usb / "NEW.CAP", version_high="41", version_low="07", date="12/01/2026")
    machine, running, listed = open_file_list(make_machine, usb)
    assert running.match.groups() == (MODEL, "4023", "08/20/2018")
    machine.screenshot("utility")

    choose_file_and_read(machine, listed.index)
    # The question names what the image's own driver read from it.
    identified = machine.wait_for_trace(IDENTIFIED, since=listed.index)
    assert identified.match.groups() == (MODEL, "4107")
    machine.wait_for_screen(panel_shown, what="Do you really want to update BIOS?")
    machine.screenshot("confirm")
    machine.press("ret")
    seen = [machine.wait_for_screen(lambda shot: 0 < bar_filled(shot) < 0.9, what="the bar under way")]
    machine.screenshot("writing")
    seen.append(machine.wait_for_screen(lambda shot: bar_filled(shot) > bar_filled(seen[0]), what="the bar moving"))
    written = machine.wait_for_trace(WRITTEN, since=listed.index)
    machine.wait_for_screen(one_button_box, what="Update successfully! System will be reset!")
    machine.screenshot("written")

    # Nobody answers: the reset comes all the same, and the board runs the new firmware.
    after = machine.wait_for_trace(RUNNING, since=written.index, timeout=120)
    assert after.match.groups() == (MODEL, "4107", "12/01/2026")


@pytest.mark.parametrize("kind, refusal", [
    ("truncated", NO_DRIVER),
    ("altered", REFUSED),
    ("wrong model", REFUSED),
])
def test_a_broken_image_is_refused_and_nothing_is_written(make_machine, tmp_path, kind, refusal):
    usb = tmp_path / "usb"
    usb.mkdir()
    image = make_cap(tmp_path / "good.CAP", model="TARNE B200" if kind == "wrong model" else MODEL)
    data = bytearray(image.read_bytes())
    if kind == "truncated":
        data = data[:len(data) // 2]
    elif kind == "altered":
        data[len(data) - 4096] ^= 0x01
    (usb / "BROKEN.CAP").write_bytes(bytes(data))
    machine, _, listed = open_file_list(make_machine, usb)

    choose_file_and_read(machine, listed.index)
    machine.wait_for_trace(refusal, since=listed.index)
    machine.wait_for_screen(one_button_box, what="the refusal")
    machine.screenshot("refused")
    machine.press("ret")
    machine.wait_for_screen(panel_gone, what="the utility again")
    assert machine.trace.find(WRITTEN, since=listed.index) is None
    machine.power_off()
    assert machine.nvram.get("VornFlashPart", FLASH_PART_GUID) is None, "the flash part is untouched"
