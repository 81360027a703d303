"""The toolkit's input on the emulator: the board's pointer device over the USB tablet moves the
cursor, clicks, drags and scrolls in a small view tree, and timers run inside a modal loop.

The machine starts the test image `toolkitcheck.efi` in place of the board: a red button at
(100, 100) 200 x 80 (a click opens a modal loop whose 100 ms timer ticks three times and ends it;
keys are reported by scan code), a blue card at (400, 300) 120 x 120 that follows drags, and a
white 12-pixel cursor.
"""

from pathlib import Path

TOOLKITCHECK = Path(__file__).resolve().parents[2] / "build/firmware/toolkitcheck.efi"
READY = r"^toolkitcheck: ready 1024x768$"
CURSOR = (255, 255, 255)
CARD = (48, 96, 192)
BACKGROUND = (32, 32, 32)
SCAN_UP, SCAN_DOWN, SCAN_ESC = 1, 2, 23


def lines_since(machine, mark, prefix="toolkitcheck: "):
    return [line[len(prefix):] for line in machine.trace.lines()[mark:] if line.startswith(prefix)]


def test_the_tablet_moves_the_cursor_clicks_drags_and_scrolls_and_timers_run_in_a_modal_loop(make_machine):
    machine = make_machine(firmware=TOOLKITCHECK)
    machine.power_on()
    machine.wait_for_trace(READY)
    machine.screenshot()  # the pointer's mapping follows the screen's size

    machine.move_to(700, 500)
    machine.wait_for_screen(lambda shot: shot.getpixel((705, 505))[:3] == CURSOR, what="the cursor at (700, 500)")

    mark = machine.trace.mark()
    machine.click(150, 130)
    machine.wait_for_trace(r"^toolkitcheck: modal done$", since=mark)
    assert lines_since(machine, mark) == ["click", "modal tick 1", "modal tick 2", "modal tick 3", "modal done"]

    mark = machine.trace.mark()
    machine.drag((420, 320), (620, 420), steps=8)
    machine.wait_for_trace(r"^toolkitcheck: card at", since=mark)
    assert lines_since(machine, mark) == ["card at 600,400"]
    shot = machine.wait_for_screen(lambda shot: shot.getpixel((650, 450))[:3] == CARD, what="the card moved")
    assert shot.getpixel((450, 350))[:3] == BACKGROUND

    mark = machine.trace.mark()
    machine.scroll(150, 130, 2)
    machine.scroll(150, 130, -1)
    machine.wait_for_trace(rf"^toolkitcheck: key {SCAN_UP}$", since=mark)
    assert lines_since(machine, mark) == [f"key {SCAN_DOWN}", f"key {SCAN_DOWN}", f"key {SCAN_UP}"]

    machine.press("esc")
    machine.wait_for_trace(r"^toolkitcheck: quit$", since=mark)
