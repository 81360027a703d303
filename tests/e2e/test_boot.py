"""Booting: the setup driver's boot manager follows BootNext and BootOrder to the boot target on the
default disk, which says in the trace that it was booted and as which option.

The options name the default disk's system partition by its short form (partition number and
GUID), as an operating system's installer writes them; the boot manager finds the partition."""

import re
import struct

import pytest

from vornvm import GLOBAL_VARIABLE

BOOTED = r"^vorn-target: booted as (\S+) with (\d+) bytes of load options$"
BOARD_DONE = r"^vorn-board: post services (present|absent)$"
LOADER = "\\EFI\\BOOT\\BOOTX64.EFI"
SECTOR = 512
ACTIVE = 0x1


def system_partition_node(disk_path) -> bytes:
    """The hard-drive media node of the disk's first GPT partition."""
    with open(disk_path, "rb") as disk:
        disk.seek(SECTOR)
        header = disk.read(92)
        assert header[:8] == b"EFI PART"
        entries_lba = struct.unpack_from("<Q", header, 72)[0]
        disk.seek(entries_lba * SECTOR)
        entry = disk.read(128)
    unique = entry[16:32]
    first, last = struct.unpack_from("<QQ", entry, 32)
    gpt_format, guid_signature = 2, 2
    payload = struct.pack("<IQQ", 1, first, last - first + 1) + unique + bytes([gpt_format, guid_signature])
    return bytes([4, 1]) + struct.pack("<H", 4 + len(payload)) + payload


def file_node(name: str) -> bytes:
    text = (name + "\0").encode("utf-16-le")
    return bytes([4, 4]) + struct.pack("<H", 4 + len(text)) + text


END = bytes([0x7F, 0xFF, 4, 0])


def load_option(description: str, path: bytes, data: bytes = b"") -> bytes:
    text = (description + "\0").encode("utf-16-le")
    return struct.pack("<IH", ACTIVE, len(path)) + text + path + data


def u16s(*numbers: int) -> bytes:
    return b"".join(struct.pack("<H", n) for n in numbers)


def boot_lines(machine):
    return [m.groups() for m in (re.search(BOOTED, line) for line in machine.trace.lines()) if m]


def power_on_and_wait_for_a_boot(machine):
    machine.power_on()
    machine.wait_for_trace(BOARD_DONE)
    if machine.trace.find(r"^vorn-board: post services absent$"):
        pytest.fail("the setup driver of this build publishes no POST services to boot through")
    return machine.wait_for_trace(BOOTED)


@pytest.fixture
def loader_path(machine):
    return system_partition_node(machine.paths.disk) + file_node(LOADER) + END


def test_the_boot_target_on_the_default_disk_boots_and_says_so(machine):
    power_on_and_wait_for_a_boot(machine)
    machine.power_off()
    # The board made an option for the system partition; the boot manager booted its loader.
    assert boot_lines(machine)[0][0].startswith("Boot")
    assert machine.nvram.get("BootOrder")


def test_boot_next_boots_once_and_is_deleted(machine, loader_path):
    machine.nvram.set("Boot0100", GLOBAL_VARIABLE, load_option("Next", loader_path, b"once"))
    machine.nvram.set("Boot0002", GLOBAL_VARIABLE, load_option("Usual", loader_path))
    machine.nvram.set("BootOrder", GLOBAL_VARIABLE, u16s(0x0002))
    machine.nvram.set("BootNext", GLOBAL_VARIABLE, u16s(0x0100))

    power_on_and_wait_for_a_boot(machine)
    machine.power_off()
    assert boot_lines(machine)[0] == ("Boot0100", "4")
    assert machine.nvram.get("BootNext") is None

    # The next power-on (its trace starts afresh) boots by BootOrder.
    machine.power_on()
    machine.wait_for_trace(BOOTED)
    machine.power_off()
    assert boot_lines(machine)[0][0] == "Boot0002"


def test_boot_order_is_followed_past_an_option_that_fails(machine, loader_path):
    missing = system_partition_node(machine.paths.disk) + file_node("\\EFI\\none\\missing.efi") + END
    machine.nvram.set("Boot0001", GLOBAL_VARIABLE, load_option("Missing", missing))
    machine.nvram.set("Boot0002", GLOBAL_VARIABLE, load_option("Loader", loader_path))
    machine.nvram.set("BootOrder", GLOBAL_VARIABLE, u16s(0x0001, 0x0002))

    power_on_and_wait_for_a_boot(machine)
    machine.power_off()
    assert boot_lines(machine)[0][0] == "Boot0002"


def test_a_malformed_boot_option_is_skipped(machine, loader_path):
    # The host firmware deletes a malformed option named with upper-case digits at its own start,
    # before the board runs; the setup driver takes the digits in either case, so this one reaches it.
    # Its description has no terminator before the value ends.
    machine.nvram.set("Boot000a", GLOBAL_VARIABLE, b"\x01\x00\x00\x00\x40\x00B\x00a\x00d\x00")
    machine.nvram.set("Boot0004", GLOBAL_VARIABLE, load_option("Loader", loader_path))
    machine.nvram.set("BootOrder", GLOBAL_VARIABLE, u16s(0x000A, 0x0004))

    power_on_and_wait_for_a_boot(machine)
    machine.power_off()
    assert machine.trace.find(r"Boot000a skipped, its load option is malformed")
    assert boot_lines(machine)[0][0] == "Boot0004"
    order = machine.nvram.get("BootOrder")
    assert 0x000A not in struct.unpack(f"<{len(order) // 2}H", order)


# The boot-device menu: F8 at POST opens the graphical popup list (the dialogs' grey panel across
# the screen) before any setup page.
POST_WAIT = r"^Vorn setup: POST wait (\d+)\.(\d) s$"
MENU_CHOICE = r"^Vorn setup: boot menu chose (entry (\d+)|setup)$"
SETUP_SHOWN = r"^Vorn setup: graphical setup shown$"
PANEL = (0x2B, 0x2C, 0x2D)
MENU_ROW = 232  # just inside the top of the menu's band, which ends under its devices


def boot_menu_shown(shot):
    image = shot.convert("RGB")
    row = [image.getpixel((x, MENU_ROW)) for x in range(0, image.size[0], 16)]
    near = sum(1 for pixel in row if all(abs(a - b) <= 6 for a, b in zip(pixel, PANEL)))
    return near > len(row) // 2


def open_boot_menu(machine):
    machine.power_on()
    wait = machine.wait_for_trace(POST_WAIT)
    machine.press("f8")
    machine.wait_for_screen(boot_menu_shown, what="the graphical boot menu")
    return wait


def test_f8_at_post_boots_the_chosen_device(machine, loader_path):
    machine.nvram.set("Boot0001", GLOBAL_VARIABLE, load_option("First", loader_path, b"1"))
    machine.nvram.set("Boot0002", GLOBAL_VARIABLE, load_option("Second", loader_path, b"22"))
    machine.nvram.set("BootOrder", GLOBAL_VARIABLE, u16s(0x0001, 0x0002))

    wait = open_boot_menu(machine)
    machine.screenshot("boot_menu")
    machine.press("down")
    machine.press("ret")
    choice = machine.wait_for_trace(MENU_CHOICE, since=wait.index)
    assert choice.match.group(2) == "1", "Down and Enter choose the second device"
    booted = machine.wait_for_trace(BOOTED, since=choice.index)
    assert booted.match.groups() == ("Boot0002", "2"), "the second device, not the first of BootOrder"


def test_enter_setup_from_the_boot_menu_opens_setup(machine):
    wait = open_boot_menu(machine)
    for _ in range(4):  # past the one boot device to the last item, "Enter Setup"
        machine.press("down")
    machine.press("ret")
    choice = machine.wait_for_trace(MENU_CHOICE, since=wait.index)
    assert choice.match.group(1) == "setup"
    machine.wait_for_trace(SETUP_SHOWN, since=choice.index)
    assert not machine.trace.find(BOOTED)
