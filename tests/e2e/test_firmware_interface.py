"""An operating system's boot loader asks for setup: the default disk's GPT system partition holds a
loader whose menu offers "Reboot Into Firmware Interface" because the setup driver says (in
"OsIndicationsSupported") that it can boot to setup. Choosing it sets the request in "OsIndications"
and resets the machine; at the next start the setup driver enters setup without a key and clears
the request. The loaders are the test image build/firmware/loadermenu.efi, which tells the trace
what it does, and Debian's systemd-boot, which is watched on the screen."""

import shutil
from pathlib import Path

import pytest

from vornvm import GLOBAL_VARIABLE
from vornvm.machine import default_esp

LOADER_MENU = Path(__file__).resolve().parents[2] / "build" / "firmware" / "loadermenu.efi"
MENU = r"^vorn-loader: menu of (\d+) entries$"
SELECTED_FIRMWARE = r"^vorn-loader: selected Reboot Into Firmware Interface$"
REBOOTING = r"^vorn-loader: rebooting into the firmware interface$"
BOARD_STARTED = r"^vorn-board: post services present$"
BOOTING = r"^Vorn setup: booting Boot([0-9a-f]{4})$"
SYSTEMD_BOOT = Path("/usr/lib/systemd/boot/efi/systemd-bootx64.efi")
ENTERING_SETUP = r"^Vorn setup: entering setup$"
SETUP_SHOWN = r"^Vorn setup: graphical setup shown$"


@pytest.fixture
def loader_disk(tmp_path):
    if not LOADER_MENU.is_file():
        pytest.fail(f"the firmware build made no loader menu at {LOADER_MENU}")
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


@pytest.fixture
def systemd_boot_disk(tmp_path):
    """A system partition as an installed system has it: systemd-boot as the removable-media loader,
    with a menu of one entry (the board's boot target) that stays up until a key is pressed."""
    if not SYSTEMD_BOOT.is_file():
        pytest.fail(f"Debian's systemd-boot-efi is not installed ({SYSTEMD_BOOT})")
    target = default_esp() / "EFI" / "BOOT" / "BOOTX64.EFI"
    if not target.is_file():
        pytest.fail("the firmware build made no boot target")
    esp = tmp_path / "esp"
    (esp / "EFI" / "BOOT").mkdir(parents=True)
    (esp / "EFI" / "vorn").mkdir()
    (esp / "loader" / "entries").mkdir(parents=True)
    shutil.copy(SYSTEMD_BOOT, esp / "EFI" / "BOOT" / "BOOTX64.EFI")
    shutil.copy(target, esp / "EFI" / "vorn" / "target.efi")
    (esp / "loader" / "loader.conf").write_text("timeout menu-force\nauto-firmware yes\n")
    (esp / "loader" / "entries" / "vorn.conf").write_text("title Vorn boot target\nefi /EFI/vorn/target.efi\n")
    return esp


def grey_menu(image) -> bool:
    """systemd-boot's menu: text in greys on black (the POST screen's logo and the setup pages have
    colour), with the highlighted entry's light band."""
    small = image.resize((image.width // 4, image.height // 4))
    light = 0
    for r, g, b in small.getdata():
        if max(r, g, b) - min(r, g, b) > 24:
            return False
        light += r > 120
    return light > 100


def test_systemd_boots_reboot_into_firmware_interface_lands_in_setup(make_machine, systemd_boot_disk):
    machine = make_machine(esp_dir=systemd_boot_disk)
    machine.power_on()
    booting = machine.wait_for_trace(BOOTING)
    menu = machine.wait_for_screen(grey_menu, timeout=120, what="systemd-boot's menu")
    machine.screenshot("systemd-boot-menu")
    assert machine.trace.find(ENTERING_SETUP) is None, "the first start boots the loader"

    # The firmware entry is the menu's last; the highlight moves onto it before Enter chooses it.
    machine.press("end")
    machine.wait_for_screen(lambda image: image.tobytes() != menu.tobytes(), what="the highlight on the last entry")
    machine.screenshot("systemd-boot-firmware-entry")
    machine.press("ret")

    board = machine.wait_for_trace(BOARD_STARTED, since=booting.index)
    entering = machine.wait_for_trace(ENTERING_SETUP, since=board.index)
    machine.wait_for_trace(SETUP_SHOWN, since=entering.index)
    machine.power_off()
    assert machine.nvram.get("OsIndications", GLOBAL_VARIABLE) == (0).to_bytes(8, "little")
