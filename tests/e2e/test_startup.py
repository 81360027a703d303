"""Power-on: the board puts the setup driver in place from its volume and the driver starts."""

import re
import uuid
from pathlib import Path

import pytest

from vornvm import GLOBAL_VARIABLE, VariableImage

# The board's last start-up line: everything the driver's entry reports comes before it.
BOARD_DONE = r"^vorn-board: post services (present|absent)$"
BOARD_ROUTED_TRACE = r"^vorn-board: trace route ok$"
BOARD_DISPATCHED = r"^vorn-board: setup volume dispatched ok$"
# The driver's start-up line: it found its setup data and read one of its own strings (the name of
# its language) in English and in French. These are the driver's own texts: adjust them here when
# they change there.
DRIVER_STARTED = r"^Vorn setup: setup data with (\d+) pages, (\d+) variables; language English / Fran\\u00e7ais$"
DRIVER_WITHOUT_SETUP_DATA = r"^Vorn setup: no usable setup data \(Not Found\)$"
BOARD_KEY_CODE_INPUT = r"^vorn-board: key-code input ok$"
BOARD_LANGUAGES = r"^vorn-board: platform languages ok$"  # the nine languages of setup
BOARD_WITHOUT_DRIVER = r"^vorn-board: post services absent$"
FIXED_VARIABLES = 55  # the setup data's variable records with fixed meanings, before any other store
# The board with a setup volume whose driver file has no setup data section.
BOARD_WITHOUT_SETUP_DATA = Path(__file__).resolve().parents[2] / "build" / "firmware" / "board_without_setup_data.efi"


def assert_in_order(lines, patterns):
    """Each pattern matches a line after the one the previous pattern matched; gives the matches."""
    position = 0
    matches = []
    for pattern in patterns:
        for index in range(position, len(lines)):
            match = re.search(pattern, lines[index])
            if match:
                matches.append(match)
                position = index + 1
                break
        else:
            shown = "\n".join(f"  {line}" for line in lines)
            pytest.fail(f"no line /{pattern}/ after line {position} of the trace:\n{shown}")
    return matches


def start_up(machine):
    machine.power_on()
    machine.wait_for_trace(BOARD_DONE)
    return machine.trace.lines()


def test_board_starts_the_driver_from_its_volume_and_the_driver_finds_its_setup_data_and_strings(machine):
    lines = start_up(machine)
    started = assert_in_order(lines, [BOARD_ROUTED_TRACE, BOARD_KEY_CODE_INPUT, BOARD_LANGUAGES, DRIVER_STARTED,
                                      BOARD_DISPATCHED, BOARD_DONE])[3]
    assert int(started.group(1)) >= 1 and int(started.group(2)) >= FIXED_VARIABLES
    shot = machine.screenshot("startup")
    assert shot.width >= 640 and shot.height >= 480


def test_a_driver_file_without_setup_data_fails_the_entry_and_the_firmware_goes_on(make_machine):
    machine = make_machine(firmware=BOARD_WITHOUT_SETUP_DATA)
    lines = start_up(machine)
    assert_in_order(lines, [BOARD_ROUTED_TRACE, DRIVER_WITHOUT_SETUP_DATA, BOARD_DISPATCHED, BOARD_WITHOUT_DRIVER])
    assert not any(re.search(DRIVER_STARTED, line) for line in lines)
    assert machine.running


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
