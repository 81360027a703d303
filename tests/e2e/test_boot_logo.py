"""The boot logo: in logo mode 2 the quiet-boot logo is shown scaled, and the operating system finds
it described in a boot logo table (the ACPI BGRT) whose checksum holds and whose image is a BMP."""

import struct

import pytest
from vornvm.variables import ENGINE_VARIABLE as ENGINE_SETUP

ENGINE_SETUP_SIZE = 81
LOGO_MODE_OFFSET = 80
SCALED_LOGO = 2

BOARD_DONE = r"^vorn-board: post services (present|absent)$"

# The host firmware keeps its ACPI tables in reclaim memory just below the top of the machine's RAM.
ACPI_SEARCH_MIB = 32
MIB = 1 << 20
RSDP_SIGNATURE = b"RSD PTR "
RSDP_V1_SIZE = 20
TABLE_HEADER_SIZE = 36
BGRT_SIZE = 56


def checksum_ok(data: bytes) -> bool:
    return sum(data) % 256 == 0


def find_rsdp(machine) -> bytes:
    """The root pointer of the newest revision in the search window."""
    top = machine.config.memory_mib * MIB
    window = machine.read_memory(top - ACPI_SEARCH_MIB * MIB, ACPI_SEARCH_MIB * MIB)
    found = []
    at = window.find(RSDP_SIGNATURE)
    while at >= 0:
        candidate = window[at:at + 36]
        if len(candidate) >= RSDP_V1_SIZE and checksum_ok(candidate[:RSDP_V1_SIZE]):
            found.append(candidate)
        at = window.find(RSDP_SIGNATURE, at + 1)
    assert found, "no ACPI root pointer below the top of memory"
    return max(found, key=lambda rsdp: rsdp[15])


def acpi_tables(machine) -> dict[bytes, bytes]:
    """Every table the root table lists, by signature (the last one of each)."""
    rsdp = find_rsdp(machine)
    if rsdp[15] >= 2:
        root, entry_size, entry_format = struct.unpack_from("<Q", rsdp, 24)[0], 8, "<Q"
    else:
        root, entry_size, entry_format = struct.unpack_from("<I", rsdp, 16)[0], 4, "<I"
    length = struct.unpack_from("<I", machine.read_memory(root, TABLE_HEADER_SIZE), 4)[0]
    root_table = machine.read_memory(root, length)
    assert checksum_ok(root_table), "the root table's checksum does not hold"
    tables = {}
    for offset in range(TABLE_HEADER_SIZE, length, entry_size):
        address = struct.unpack_from(entry_format, root_table, offset)[0]
        header = machine.read_memory(address, TABLE_HEADER_SIZE)
        tables[header[:4]] = machine.read_memory(address, struct.unpack_from("<I", header, 4)[0])
    return tables


def logo_shown(shot) -> bool:
    """Something lit in the middle of the screen, where the scaled logo stands."""
    width, height = shot.size
    box = shot.crop((width * 3 // 10, height // 5, width * 7 // 10, height * 3 // 5))
    return box.convert("L").getextrema()[1] > 64


def test_logo_mode_2_leaves_a_boot_logo_table_with_a_valid_checksum(machine):
    engine_setup = bytearray(ENGINE_SETUP_SIZE)
    engine_setup[LOGO_MODE_OFFSET] = SCALED_LOGO
    machine.nvram.set("ZOLWVKSetup", ENGINE_SETUP, bytes(engine_setup))
    machine.power_on()
    board = machine.wait_for_trace(BOARD_DONE)
    # The host firmware's own tables are there from the start.
    assert b"FACP" in acpi_tables(machine)
    if board.match.group(1) == "absent":
        pytest.fail("the board found no POST services, so nothing can show the POST screen")

    machine.wait_for_screen(logo_shown, what="the quiet-boot logo")
    bgrt = acpi_tables(machine).get(b"BGRT")
    assert bgrt is not None, "no boot logo table"
    assert len(bgrt) == BGRT_SIZE and checksum_ok(bgrt)
    version, status, image_type, address, x, y = struct.unpack_from("<HBBQII", bgrt, 36)
    assert (version, status, image_type) == (1, 0, 0)
    width, height = machine.screenshot().size
    assert 0 < x < width and 0 < y < height
    image = machine.read_memory(address, 26)
    assert image[:2] == b"BM"
    image_width, image_height = struct.unpack_from("<II", image, 18)
    assert x + image_width <= width and y + image_height <= height
