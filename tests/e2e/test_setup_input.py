"""The toolkit's input in the graphical setup itself: on the board's start form the Up and Down keys
move the focus from row to row, a turn of the USB tablet's wheel does what the key does, a click on
a row moves the focus there, a press that moves before its release is no click, and the tablet
moves the cursor.

The start form lists System Date, System Time, Owner Name and two passwords; the test takes the
first three rows that take the focus. The focused row's band is lit grey from the left edge.
"""

WAIT = r"^Vorn setup: POST wait (\d+)\.(\d) s$"
SETUP_SHOWN = r"^Vorn setup: graphical setup shown$"
# The middle line of each row that can take the focus, from System Date to User Password.
ROWS = {"date": 96, "time": 133, "owner": 171, "administrator": 248, "user": 288}
LABEL_X = 100  # on each row's prompt
BAND_X = 20  # left of the prompts: only the focus band lights it
BLANK = (940, 600)  # a place of the screen away from the rows


def focused_row(shot):
    """The one row lit as focused, else None."""
    lit = [name for name, y in ROWS.items() if sum(shot.getpixel((BAND_X, y))) > 3 * 40]
    return lit[0] if len(lit) == 1 else None


def focus_on(machine, row, what):
    machine.wait_for_screen(lambda shot: focused_row(shot) == row, what=what)


def focus_moves_down(machine, row, what):
    """Waits for the focus to leave `row` for one row further down, and names that row."""
    below = list(ROWS)[list(ROWS).index(row) + 1 :]
    return focused_row(machine.wait_for_screen(lambda shot: focused_row(shot) in below, what=what))


def at(row):
    return (LABEL_X, ROWS[row])


def test_keys_wheel_clicks_and_the_cursor_work_on_the_start_form(machine):
    machine.power_on()
    wait = machine.wait_for_trace(WAIT)
    machine.press("del")
    machine.wait_for_trace(SETUP_SHOWN, since=wait.index)
    first = focused_row(machine.wait_for_screen(focused_row, what="the start form with a row focused"))

    # Keys that arrive while a pass is still busy are dropped, so each waits for the last one's move.
    machine.press("down")
    second = focus_moves_down(machine, first, "Down to the second row")
    machine.press("down")
    third = focus_moves_down(machine, second, "Down to the third row")
    machine.press("up")
    focus_on(machine, second, "Up to the second row")
    machine.press("up")
    focus_on(machine, first, "Up to the first row")

    machine.scroll(*BLANK, 1)
    focus_on(machine, second, "the wheel turned down as Down")
    machine.scroll(*BLANK, -1)
    focus_on(machine, first, "the wheel turned up as Up")

    spot = (700, 500, 730, 530)  # blank until the cursor comes
    before = machine.screenshot().crop(spot)
    machine.move_to(700, 500)
    machine.wait_for_screen(lambda shot: shot.crop(spot).tobytes() != before.tobytes(), what="the cursor at (700, 500)")

    machine.click(*at(third))
    focus_on(machine, third, "the focus on the clicked third row")
    machine.click(*at(first))
    focus_on(machine, first, "the focus on the clicked first row")

    # Pressed on the third row and released near the press, but after a move: no click, so the
    # focus stays and Down still goes from the first row to the second.
    machine.drag(at(third), (LABEL_X + 10, ROWS[third] + 4), steps=2)
    machine.press("down")
    focus_on(machine, second, "Down from the row that kept the focus")
