"""The tuning tab's memory timings carry read-back boxes: beside each timing, one box a channel
with what the board's memory controller runs with. On Auto that is the modules' own timing; a
timing stored in the settings is what the controller is trained with at the next power-on."""

from conftest import SETUP_VARIABLE, enter_setup, region_differs, settled, show_tab, text_lines

TUNING_FORM = 10009
CAS_LATENCY_OFFSET = 0x2E
DRAM_VOLTAGE_OFFSET, DRAM_VOLTAGE_DEFAULT = 0x2C, 1200  # millivolts, the tuning form's standard default
# The timing rows (CAS latency, tRCD, tRP, tRAS), 40 pixels apart, and their two boxes' insides.
TIMING_ROWS_Y = (253, 293, 333, 373)
CHANNEL_BOXES_X = ((452, 498), (502, 548))
MONITOR = (844, 80, 1024, 688)  # the hardware monitor panel beside the page
# Monitor readings that move before the boxes have surely been read again (every 3 seconds).
MONITOR_MOVES = 4


def box(row, channel):
    x0, x1 = CHANNEL_BOXES_X[channel]
    y = TIMING_ROWS_Y[row]
    return (x0, y - 12, x1, y + 12)


def text_mask(shot, area):
    """The box's text as a set of lit pixels (the box's own picture stays darker)."""
    region = shot.crop(area).convert("L")
    width, height = region.size
    pixels = region.load()
    return frozenset((x, y) for y in range(height) for x in range(width) if pixels[x, y] >= 0xA0)


def readbacks(shot):
    """Each timing row's number, as the pixels of its text (both channels alike), or None while a
    box has none yet: the boxes take their texts at their first refresh."""
    numbers = []
    for row in range(len(TIMING_ROWS_Y)):
        a, b = (text_mask(shot, box(row, channel)) for channel in (0, 1))
        if not a or not b or text_lines(shot, box(row, 0)) != 1:
            return None
        assert a == b, f"row {row}: the two channels differ"
        numbers.append(a)
    return numbers


def tuning_tab(machine):
    """The tuning tab once every read-back box shows its number; its shot and the numbers."""
    machine.power_on()
    shown = enter_setup(machine)
    show_tab(machine, TUNING_FORM, since=shown.index)
    machine.wait_for_screen(lambda shot: readbacks(shot) is not None, what="the read-back boxes' numbers")
    shot = settled(machine)
    numbers = readbacks(shot)
    assert numbers is not None, "the read-backs went while the screen stood still"
    return shot, numbers


def test_tuning_tab_shows_what_the_memory_controller_runs_with(machine):
    shot, numbers = tuning_tab(machine)
    shot.save(machine.screenshot_path("tuning_readbacks"))
    cas, rcd, rp, ras = numbers  # 16, 18, 18, 36: the modules' timings
    assert rcd == rp
    assert cas != rcd and ras != rcd

    # The live values go on: the monitor's readings move, and the boxes, read again while nothing
    # on the screen moves, keep showing the same timings.
    later = shot
    for _ in range(MONITOR_MOVES):
        before = later
        later = machine.wait_for_screen(lambda after: region_differs(before, after, MONITOR),
                                        what="the monitor's readings to move")
    assert readbacks(later) == numbers
    machine.power_off()

    # CAS latency stored as 18: the controller now runs with 18 there, shown like tRCD's 18.
    setup = bytearray(machine.nvram.get("Setup", SETUP_VARIABLE))
    dram = int.from_bytes(setup[DRAM_VOLTAGE_OFFSET:DRAM_VOLTAGE_OFFSET + 2], "little")
    assert dram == DRAM_VOLTAGE_DEFAULT, "a fresh machine's settings start from the forms' defaults"
    setup[CAS_LATENCY_OFFSET] = 18
    machine.nvram.set("Setup", SETUP_VARIABLE, bytes(setup))
    shot, numbers = tuning_tab(machine)
    shot.save(machine.screenshot_path("tuning_readbacks_cas_18"))
    cas, rcd, rp, ras = numbers
    assert cas == rcd == rp
