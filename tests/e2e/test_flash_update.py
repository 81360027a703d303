"""The flash utility on a real FAT USB drive: a firmware image made by tools/make_cap.py is browsed
to, identified, confirmed and written with a moving bar; the machine resets and the board reports
the new version. Broken images are refused with their messages, and nothing is written."""

import shutil
import subprocess
import sys
import uuid
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
DRIVER = ROOT / "build/firmware/flash_driver.efi"
MAKE_CAP = ROOT / "tools/make_cap.py"
UPDATE_GUID = uuid.UUID("96569704-FCF8-4D11-9972-95C0E1FF65B7")
FLASH_PART_GUID = uuid.UUID("5C1E9A47-2B6D-4F30-8A95-1D7E63C204B9")  # board/board_settings.h

RUNNING = r"^vorn-board: firmware (.+) version (\d+) date (\S+)$"
SHOWN = r"^Vorn setup: flash utility shown$"
NO_DRIVER = r"^Vorn setup: no flash driver in the image$"
REFUSED = r"^Vorn setup: the flash driver refused the image$"
WRITTEN = r"^Vorn setup: firmware image written$"

pytestmark = pytest.mark.skipif(not DRIVER.exists(), reason="the firmware build has no flash driver")


def make_cap(path, **fields):
    args = [sys.executable, str(MAKE_CAP), "--driver", str(DRIVER), "-o", str(path)]
    for name, value in fields.items():
        args += [f"--{name.replace('_', '-')}", value]
    subprocess.run(args, check=True)
    return path


def utility_drawn(shot):
    """The utility's backdrop covers the POST screen's black corners."""
    return shot.convert("RGB").getpixel((8, 760)) != (0, 0, 0)


def open_utility(make_machine, usb):
    machine = make_machine(usb_dir=usb)
    machine.nvram.set("EnterJxUpdate", UPDATE_GUID, b"\x01")
    machine.power_on()
    running = machine.wait_for_trace(RUNNING)
    shown = machine.wait_for_trace(SHOWN, timeout=120)
    machine.wait_for_screen(utility_drawn, what="the flash utility")
    return machine, running, shown


def test_utility_opens_on_the_usb_drive(make_machine, tmp_path):
    usb = tmp_path / "usb"
    usb.mkdir()
    make_cap(usb / "NEW.CAP")
    machine, running, shown = open_utility(make_machine, usb)
    assert running.match.groups() == ("TARNE B100Q-L", "4023", "08/20/2018")
    machine.screenshot("utility")
