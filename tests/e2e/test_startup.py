"""Power-on: the board puts the setup driver in place from its volume and the driver starts."""

import re
import uuid

import pytest

from vornvm import GLOBAL_VARIABLE, VariableImage

# The board's last start-up line: everything the driver's entry reports comes before it.
BOARD_DONE = r"^vorn-board: post services (present|absent)$"
BOARD_LINES = [
    r"^vorn-board: trace route ok$",
    r"^vorn-board: setup volume dispatched ok$",
]
# The driver's start-up report, in order. These are the driver's own texts: adjust them here when
# they change there.
DRIVER_DISPATCHED = r"^vorn: setup driver dispatched$"
DRIVER_STARTUP_LINES = [
    r"^vorn: setup data found",
    r"^vorn: string 1 \(en-US\): \S",
    r"^vorn: string 1 \(fr-FR\): \S",
]


def assert_in_order(lines, patterns):
    """Each pattern matches a line after the one the previous pattern matched."""
    position = 0
    for pattern in patterns:
        for index in range(position, len(lines)):
            if re.search(pattern, lines[index]):
                position = index + 1
                break
        else:
            shown = "\n".join(f"  {line}" for line in lines)
            pytest.fail(f"no line /{pattern}/ after line {position} of the trace:\n{shown}")


def start_up(machine):
    machine.power_on()
    machine.wait_for_trace(BOARD_DONE)
    return machine.trace.lines()


def test_board_dispatches_the_setup_driver_from_its_volume(machine):
    lines = start_up(machine)
    assert_in_order(lines, [BOARD_LINES[0], DRIVER_DISPATCHED, BOARD_LINES[1], BOARD_DONE])
    shot = machine.screenshot("startup")
    assert shot.width >= 640 and shot.height >= 480


@pytest.mark.xfail(strict=True, reason="the engine's entry is not in the driver yet")
def test_driver_finds_its_setup_data_and_reads_its_strings_in_two_languages(machine):
    lines = start_up(machine)
    assert_in_order(lines, DRIVER_STARTUP_LINES + [BOARD_DONE])


def test_firmware_takes_a_variable_written_before_power_on_and_its_writes_read_back(machine):
    # The host firmware sets Timeout to 0 at each start; the record written here must be one it
    # recognises, because it retires it when it writes its own.
    machine.nvram.set("Timeout", GLOBAL_VARIABLE, (7).to_bytes(2, "little"))
    ours = machine.nvram.find("Timeout")
    start_up(machine)
    machine.power_off()

    assert machine.nvram.get("Timeout") == (0).to_bytes(2, "little")
    records = {record.offset: record for record in VariableImage.load(machine.nvram.path).records()}
    assert ours.offset in records and records[ours.offset] not in machine.nvram.variables()
    assert machine.nvram.get("Timeout", uuid.uuid4()) is None
