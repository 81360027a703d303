"""The Boot tab on a machine of several disks and many boot options: two SATA disks and an NVMe
disk, each with a system partition holding the boot target; four options written on the first disk
as operating systems' installers write them (a hard-drive media path to a loader file), and the
board's own options for the partitions no option leads to. Each "Boot Option #n" row shows its own
option; a row changed and saved with F10, whose summary lists the priorities that changed, changes
BootOrder at that row's place, and the next power-on boots the new first option. The Driver Health
page names each driver that reports its health on a row of its own."""

import shutil
import struct

from conftest import (BOOTED, PAGE_AREA, dialog_shown, enter_setup, press_until_changed, region_differs, settled,
                      show_tab, text_lines)
from test_boot import END, file_node, system_partition_node, u16s
from vornvm import GLOBAL_VARIABLE, variables
from vornvm.disks import make_gpt_disk
from vornvm.machine import default_esp

BOOT_FORM = 10015
ADVANCED_FORM = 10011
SUMMARY = r"^Vorn setup: save summary of (\d+) changes$"
SAVED = r"^Vorn setup: settings saved, the system resets$"
LOADER = "\\EFI\\BOOT\\BOOTX64.EFI"
ACTIVE = 0x1
# Sizes unlike the default disk's, so that the board's options have names of their own.
NVME_MIB = 96
SECOND_SATA_MIB = 80
DIALOG_LIST = (258, 298, 490, 538)
# Rows above the boot priorities on the Boot tab: fast boot, boot logo, NumLock, the boot device
# order and the CSM link.
ROWS_BEFORE_PRIORITIES = 5
PRIORITY_VALUES = [(556, 415 + 40 * k, 770, 437 + 40 * k) for k in range(4)]  # rows #1-#4's values
OPTION_LIST = (548, 300, 800, 500)  # where row #3's list of options opens, above the row
OPTION_LIST_ABOVE_ROW = (548, 300, 800, 400)  # the part of it over the rows' own values

INSTALLED = [  # (number, description): as installers write them, on the first disk
    (0x0003, "debian"),
    (0x0004, "Windows Boot Manager"),
    (0x0005, "fedora"),
    (0x0006, "ubuntu"),
]


def installer_option(description: str, path: bytes) -> bytes:
    text = (description + "\0").encode("utf-16-le")
    return struct.pack("<IH", ACTIVE, len(path)) + text + path


def boot_order(machine):
    value = machine.nvram.get("BootOrder", GLOBAL_VARIABLE) or b""
    return list(struct.unpack(f"<{len(value) // 2}H", value))


def several_disks(make_machine, tmp_path):
    nvme = tmp_path / "nvme.img"
    make_gpt_disk(nvme, default_esp(), size_mib=NVME_MIB)
    sata = tmp_path / "sata1.img"
    make_gpt_disk(sata, default_esp(), size_mib=SECOND_SATA_MIB)
    machine = make_machine(extra_args=[
        "-drive", f"if=none,id=nvme0,format=raw,file={nvme}",
        "-device", "nvme,serial=VORNNVME0001,drive=nvme0",
        "-drive", f"if=none,id=sata1,format=raw,file={sata}",
        "-device", "ide-hd,drive=sata1,bus=ide.1",
    ])
    path = system_partition_node(machine.paths.disk) + file_node(LOADER) + END
    for number, description in INSTALLED:
        machine.nvram.set(f"Boot{number:04X}", GLOBAL_VARIABLE, installer_option(description, path))
    return machine


def test_each_boot_priority_row_shows_and_changes_its_own_option(make_machine, tmp_path):
    machine = several_disks(make_machine, tmp_path)
    # The first power-on: the board adds its options for both partitions and the boot manager
    # writes the whole BootOrder.
    machine.power_on()
    machine.wait_for_trace(BOOTED)
    machine.power_off()
    order = boot_order(machine)
    assert len(order) >= 6, f"BootOrder {order}"
    assert all(number in order for number, _ in INSTALLED)

    machine.power_on()
    shown = enter_setup(machine)
    show_tab(machine, BOOT_FORM, since=shown.index)
    tab = machine.screenshot("boot-tab")
    # Four priority rows in sight, each with an option of its own.
    values = [tab.crop(box).tobytes() for box in PRIORITY_VALUES]
    assert len(set(values)) == len(values), "two rows show the same option"
    for _ in range(ROWS_BEFORE_PRIORITIES + 3):
        press_until_changed(machine, "down", PAGE_AREA, "the focus to move down")
    settled(machine)
    machine.screenshot("boot-option-3-focused")

    # Row #3's list: the options in the order the firmware holds them (the installers' four, then
    # the board's two), its own first. It takes the board's option of the NVMe disk, which row #1
    # shows: the two rows trade their options.
    before = machine.screenshot()
    machine.press("enter")
    machine.wait_for_screen(lambda shot: region_differs(before, shot, OPTION_LIST), what="the row's list of options")
    settled(machine, OPTION_LIST)
    machine.screenshot("boot-option-3-list")
    for _ in range(4):
        press_until_changed(machine, "down", OPTION_LIST, "the choice to move")
    settled(machine, OPTION_LIST)
    machine.press("enter")
    machine.wait_for_screen(lambda shot: not region_differs(before, shot, OPTION_LIST_ABOVE_ROW),
                            what="the list to close")
    settled(machine)
    machine.screenshot("boot-option-3-changed")

    mark = machine.trace.mark()
    machine.press("f10")
    summary = machine.wait_for_trace(SUMMARY, since=mark)
    # A line for each of the two priorities that traded options.
    assert int(summary.match.group(1)) == 2
    machine.wait_for_screen(lambda shot: dialog_shown(shot) and text_lines(shot, DIALOG_LIST) == 2,
                            what="the save summary")
    machine.screenshot("save-summary")
    machine.press("enter")
    machine.wait_for_trace(SAVED, since=summary.index)
    booted = machine.wait_for_trace(BOOTED, since=summary.index)
    machine.power_off()

    # The third priority took the first's option and the first the third's; the others stayed.
    changed = boot_order(machine)
    expected = list(order)
    expected[0], expected[2] = order[2], order[0]
    assert changed == expected, f"{order} became {changed}"
    # After the reset the boot manager booted the first option of the new order.
    assert booted.match.group(1) == f"Boot{changed[0]:04X}"

    machine.power_on()
    booted = machine.wait_for_trace(BOOTED)
    machine.power_off()
    assert booted.match.group(1) == f"Boot{changed[0]:04X}"


# ---- Driver Health --------------------------------------------------------------------------------

ADVANCED_TAB = 10010
DRIVER_HEALTH_FORM = 10090
BOARD_FORM_SET = str(variables.BOARD_FORM_SET).upper()
PAGE_SHOWN = r"^Vorn setup: page of form (\d+) of ([0-9A-F-]{36}) shown with (\d+) rows$"
# The Advanced tab's rows before the other drivers' form sets: processor page, SATA mode, ErP.
ROWS_BEFORE_FORM_SETS = 3
HEALTH_PROBE = "health_probe.efi"
PROBE_FILE = "\\HEALTH.EFI"
PROBES = [(0x0001, "Disk Health Probe"), (0x0002, "Network Health Probe")]
# The prompts of the page's first two rows, under its back row.
HEALTH_PROMPTS = [(50, 155 + 40 * k, 540, 185 + 40 * k) for k in range(2)]


def driver_option(description: str, path: bytes, name: str) -> bytes:
    return installer_option(description, path) + (name + "\0").encode("utf-16-le")


def test_driver_health_names_each_driver(make_machine, tmp_path):
    # The system partition holds, beside the boot target, a driver that reports its health under
    # the name its Driver#### option gives it; two options load it twice.
    esp = tmp_path / "esp"
    shutil.copytree(default_esp(), esp)
    shutil.copy(default_esp().parent / HEALTH_PROBE, esp / PROBE_FILE.lstrip("\\"))
    machine = make_machine(esp_dir=esp)
    path = system_partition_node(machine.paths.disk) + file_node(PROBE_FILE) + END
    for number, name in PROBES:
        machine.nvram.set(f"Driver{number:04X}", GLOBAL_VARIABLE, driver_option(name, path, name))
    machine.nvram.set("DriverOrder", GLOBAL_VARIABLE, u16s(*(number for number, _ in PROBES)))

    machine.power_on()
    shown = enter_setup(machine)
    show_tab(machine, ADVANCED_TAB, since=shown.index)
    published = {line.split()[4] for line in machine.trace.lines() if "parsed:" in line} - {BOARD_FORM_SET}
    for _ in range(1 + ROWS_BEFORE_FORM_SETS + len(published)):
        press_until_changed(machine, "down", PAGE_AREA, "the focus to move down")
    settled(machine)
    mark = machine.trace.mark()
    machine.press("ret")
    page = machine.wait_for_trace(PAGE_SHOWN, since=mark)
    assert (int(page.match.group(1)), page.match.group(2)) == (DRIVER_HEALTH_FORM, BOARD_FORM_SET)
    health = settled(machine)
    health.save(machine.screenshot_path("driver-health"))
    machine.power_off()
    assert int(page.match.group(3)) >= 1 + len(PROBES), "a back row and a row a driver"
    first, second = (health.crop(box).tobytes() for box in HEALTH_PROMPTS)
    assert first != second, "two drivers, two names"
