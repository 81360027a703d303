"""The library guard: Debian's static zlib and FreeType, run under it in the firmware with a fast
timer ticking, finish their work (without it the same run dies: interrupts overwrite the red zone
those libraries use). The test image build/firmware/guardcheck.efi runs in place of the board."""

import re
from pathlib import Path

import pytest

GUARD_CHECK = Path(__file__).resolve().parents[2] / "build" / "firmware" / "guardcheck.efi"


def number_in(lines, pattern):
    """The number that the first line matching `pattern` holds in its group."""
    for line in lines:
        match = re.search(pattern, line)
        if match:
            return int(match.group(1))
    pytest.fail(f"no line /{pattern}/ in the trace:\n" + "\n".join(lines))


def test_the_guard_survives_a_long_inflate_and_a_glyph_run_with_the_timer_ticking(make_machine):
    machine = make_machine(firmware=GUARD_CHECK)
    machine.power_on()
    outcome = machine.wait_for_trace(r"^guardcheck: (survived|failed)$").match.group(1)
    lines = machine.trace.lines()
    assert outcome == "survived", "\n".join(lines)
    assert number_in(lines, r"^guardcheck: inflate (\d+) rounds of 262144 bytes") >= 16
    assert number_in(lines, r"^guardcheck: rendered (\d+) glyphs") >= 1000
    assert number_in(lines, r"^guardcheck: timer ticked (\d+) times") > 0
