"""The toolkit's input in the graphical setup itself: on the board's start form the Up and Down keys
move the focus from row to row, a turn of the USB tablet's wheel does what the key does, a click on
a row moves the focus there, a press that moves before its release is no click, and the tablet
moves the cursor.

The start form's focusable rows are Owner Name (focused first), Administrator Password and User
Password; the focused row's band is lit grey from the left edge.
"""

WAIT = r"^Vorn setup: POST wait (\d+)\.(\d) s$"
SETUP_SHOWN = r"^Vorn setup: graphical setup shown$"
ROWS = {"owner": 171, "administrator": 248, "user": 288}  # each focusable row's middle line
LABEL_X = 100  # on each row's prompt
BAND_X = 20  # left of the prompts: only the focus band lights it
BLANK = (940, 600)  # a place of the screen away from the rows


def focused_rows(shot):
    return [name for name, y in ROWS.items() if sum(shot.getpixel((BAND_X, y))) > 3 * 40]


def focus_on(machine, row, what):
    return machine.wait_for_screen(lambda shot: focused_rows(shot) == [row], what=what)


def at(row):
    return (LABEL_X, ROWS[row])


def test_keys_wheel_clicks_and_the_cursor_work_on_the_start_form(machine):
    machine.power_on()
    wait = machine.wait_for_trace(WAIT)
    machine.press("del")
    machine.wait_for_trace(SETUP_SHOWN, since=wait.index)
    focus_on(machine, "owner", "the start form with its first row focused")

    # Keys that arrive while a pass is still busy are dropped, so each waits for the last one's move.
    machine.press("down")
    focus_on(machine, "administrator", "Down to the second row")
    machine.press("down")
    focus_on(machine, "user", "Down to the third row")
    machine.press("up")
    focus_on(machine, "administrator", "Up to the second row")
    machine.press("up")
    focus_on(machine, "owner", "Up to the first row")

    machine.scroll(*BLANK, 1)
    focus_on(machine, "administrator", "the wheel turned down as Down")
    machine.scroll(*BLANK, -1)
    focus_on(machine, "owner", "the wheel turned up as Up")

    before = machine.screenshot()
    machine.move_to(700, 500)
    machine.wait_for_screen(
        lambda shot: any(shot.getpixel((x, y)) != before.getpixel((x, y)) for x in range(700, 730) for y in range(500, 530)),
        what="the cursor at (700, 500)",
    )

    machine.click(*at("user"))
    focus_on(machine, "user", "the focus on the clicked third row")
    machine.click(*at("owner"))
    focus_on(machine, "owner", "the focus on the clicked first row")

    # Pressed on the third row and released near the press, but after a move: no click, so the
    # focus stays and Down still goes from the first row to the second.
    machine.drag(at("user"), (LABEL_X + 10, ROWS["user"] + 4), steps=2)
    machine.press("down")
    focus_on(machine, "administrator", "Down from the row that kept the focus")
