"""An operating system's boot loader asks for setup: the default disk's GPT system partition holds a
loader whose menu offers "Reboot Into Firmware Interface" because the setup driver says (in
"OsIndicationsSupported") that it can boot to setup. Choosing it sets the request in "OsIndications"
and resets the machine; at the next start the setup driver enters setup without a key and clears
the request. The loader is the test image build/firmware/loadermenu.efi."""

import shutil
from pathlib import Path

import pytest

from vornvm import GLOBAL_VARIABLE

LOADER_MENU = Path(__file__).resolve().parents[2] / "build" / "firmware" / "loadermenu.efi"
MENU = r"^vorn-loader: menu of (\d+) entries$"
SELECTED_FIRMWARE = r"^vorn-loader: selected Reboot Into Firmware Interface$"
REBOOTING = r"^vorn-loader: rebooting into the firmware interface$"
BOARD_STARTED = r"^vorn-board: post services present$"
ENTERING_SETUP = r"^Vorn setup: entering setup$"
SETUP_SHOWN = r"^Vorn setup: graphical setup shown$"


@pytest.fixture
def loader_disk(tmp_path):
    if not LOADER_MENU.is_file():
        pytest.skip(f"the firmware build made no loader menu at {LOADER_MENU}")
    esp = tmp_path / "esp"
    (esp / "EFI" / "BOOT").mkdir(parents=True)
    shutil.copy(LOADER_MENU, esp / "EFI" / "BOOT" / "BOOTX64.EFI")
    return esp


def test_the_loaders_reboot_into_firmware_interface_lands_in_setup(make_machine, loader_disk):
    machine = make_machine(esp_dir=loader_disk)
    machine.power_on()
    menu = machine.wait_for_trace(MENU)
    assert menu.match.group(1) == "2", "the firmware-interface entry is offered"
    assert machine.trace.find(ENTERING_SETUP) is None, "the first start boots the loader"

    machine.press("down")
    machine.wait_for_trace(SELECTED_FIRMWARE, since=menu.index)
    machine.press("ret")
    rebooting = machine.wait_for_trace(REBOOTING, since=menu.index)

    # The reset starts the board again, and the driver finds the request.
    board = machine.wait_for_trace(BOARD_STARTED, since=rebooting.index)
    entering = machine.wait_for_trace(ENTERING_SETUP, since=board.index)
    machine.wait_for_trace(SETUP_SHOWN, since=entering.index)
    machine.power_off()
    assert machine.nvram.get("OsIndications", GLOBAL_VARIABLE) == (0).to_bytes(8, "little")
