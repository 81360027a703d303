"""Another driver's popups at POST: with the test-only "VornPopupTrial" variable the board answers
the setup driver's "POST goes on" signal with a Yes/No box, a progress box, a menu, a masked entry
and a timed box; the keys pressed here answer them, the trace shows each answer, and the screen
is the POST screen again after each box."""

from vornvm.variables import ENGINE_VARIABLE
from vornvm.variables import POPUP_TRIAL as TRIAL_GUID

NON_VOLATILE, BOOT_SERVICE = 0x1, 0x2
# No passwords, and the text POST screen (quiet-boot mode 0 in the last byte).
TEXT_POST_SCREEN = bytes(81)
ARMED = r"^vorn-board: popup trial armed$"
ASKS_YES_NO = r"^vorn-board: popup trial asks yes or no$"
YES_NO = r"^vorn-board: popup trial yes-no answer (\d+) status 0x([0-9A-F]+)$"
SHOWS_PROGRESS = r"^vorn-board: popup trial shows a progress box$"
PROGRESS_KEY = r"^vorn-board: popup trial progress key 0x([0-9A-F]+) status 0x([0-9A-F]+)$"
PROGRESS = r"^vorn-board: popup trial progress status 0x([0-9A-F]+)$"
SHOWS_MENU = r"^vorn-board: popup trial shows a menu$"
MENU = r"^vorn-board: popup trial menu selection (\d+) status 0x([0-9A-F]+)$"
ASKS_PASSWORD = r"^vorn-board: popup trial asks for a password$"
ENTRY = r"^vorn-board: popup trial entry length (\d+) status 0x([0-9A-F]+)$"
TIMED = r"^vorn-board: popup trial timed box status 0x([0-9A-F]+)$"
BOOTED = r"^vorn-target: booted as (\S+)"
# The board compares the whole screen from before a box with the screen after it.
SCREEN_AFTER = r"^vorn-board: popup trial screen after the {} (\S+) "

# The popups' background: the text console's blue.
BOX_PIXELS = 10_000


def is_box_blue(pixel):
    red, green, blue = pixel[:3]
    return blue >= 0x80 and red < 0x30 and green < 0x30


def blue_pixels(shot):
    return sum(1 for pixel in shot.convert("RGB").getdata() if is_box_blue(pixel))


def box_shown(shot):
    return blue_pixels(shot) > BOX_PIXELS


def no_box(shot):
    return blue_pixels(shot) < BOX_PIXELS // 10


def box_bounds(shot):
    """The rectangle the blue cells cover."""
    image = shot.convert("RGB")
    width, height = image.size
    pixels = image.load()
    xs, ys = [], []
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            if is_box_blue(pixels[x, y]):
                xs.append(x)
                ys.append(y)
    return min(xs), min(ys), max(xs), max(ys)


# The POST screen's text mode, 100 x 31 cells of 8 x 19 pixels, drawn from the top-left corner.
CELL_WIDTH, CELL_HEIGHT = 8, 19
TEXT_WIDTH, TEXT_HEIGHT = 100 * CELL_WIDTH, 31 * CELL_HEIGHT


def centred(shot):
    """The box sits in the middle of the text screen, to within a cell."""
    left, top, right, bottom = box_bounds(shot)
    return (abs((left + right) / 2 - TEXT_WIDTH / 2) <= CELL_WIDTH
            and abs((top + bottom) / 2 - TEXT_HEIGHT / 2) <= CELL_HEIGHT)


def centred_box(shot):
    """A whole box, centred: a box still being drawn row by row is not yet centred, so waiting for
    this one (rather than for any blue) keeps the check from looking at half a box."""
    return box_shown(shot) and centred(shot)


def assert_screen_restored(machine, box, since):
    verdict = machine.wait_for_trace(SCREEN_AFTER.format(box), since=since)
    assert verdict.match.group(1) == "restored", f"the screen after the {box}"


def test_another_drivers_popups_at_post(machine):
    machine.nvram.set("VornPopupTrial", TRIAL_GUID, b"\x01")
    machine.nvram.set("ZOLWVKSetup", ENGINE_VARIABLE, TEXT_POST_SCREEN, NON_VOLATILE | BOOT_SERVICE)
    machine.power_on()
    armed = machine.wait_for_trace(ARMED)

    asked = machine.wait_for_trace(ASKS_YES_NO, since=armed.index)
    machine.wait_for_screen(centred_box, what="the Yes/No box, centred")
    machine.screenshot("yes_no")
    machine.press("right", "ret")
    answer = machine.wait_for_trace(YES_NO, since=asked.index)
    assert answer.match.groups() == ("1", "0"), "Right moves to No"
    assert_screen_restored(machine, "yes-no box", answer.index)

    # The board updates the progress box until a key comes back through it.
    shown = machine.wait_for_trace(SHOWS_PROGRESS, since=answer.index)
    machine.wait_for_screen(centred_box, what="the progress box, centred")
    machine.screenshot("progress")
    machine.press("k")
    key = machine.wait_for_trace(PROGRESS_KEY, since=shown.index)
    assert key.match.groups() == ("6B", "0"), "the key pressed comes back to the caller"
    progress = machine.wait_for_trace(PROGRESS, since=key.index)
    assert progress.match.group(1) == "0"
    assert_screen_restored(machine, "progress box", progress.index)

    menu_asked = machine.wait_for_trace(SHOWS_MENU, since=progress.index)
    machine.wait_for_screen(centred_box, what="the menu, centred")
    machine.screenshot("menu")
    machine.press("down", "ret")
    menu = machine.wait_for_trace(MENU, since=menu_asked.index)
    assert menu.match.groups() == ("1", "0"), "Down chooses the second item"
    assert_screen_restored(machine, "menu", menu.index)

    entry_asked = machine.wait_for_trace(ASKS_PASSWORD, since=menu.index)
    machine.wait_for_screen(box_shown, what="the password entry")
    machine.type_text("secret7")
    machine.screenshot("entry")
    machine.press("ret")
    entry = machine.wait_for_trace(ENTRY, since=entry_asked.index)
    assert entry.match.groups() == ("7", "0")
    assert_screen_restored(machine, "text entry", entry_asked.index)
    assert "secret7" not in "\n".join(machine.trace.lines()), "the text stays out of the trace"

    timed = machine.wait_for_trace(TIMED, since=entry.index)
    assert timed.match.group(1) == "0"
    machine.wait_for_screen(box_shown, what="the timed box")
    machine.screenshot("timed")
    machine.wait_for_screen(no_box, what="the timed box closing by itself")
    machine.screenshot("after")
    machine.wait_for_trace(BOOTED, since=timed.index)
