"""Another driver's popups while setup runs: with the test-only "VornSetupPopupTrial" variable the
board answers the setup-entered signal with a Yes/No box, a progress box and a menu; setup draws
them as its own dialogs (the grey panel across the screen), the keys pressed here answer them, and
the trace shows each answer."""


from conftest import region_differs, settled
from vornvm.variables import POPUP_TRIAL as TRIAL_GUID

ARMED = r"^vorn-board: setup popup trial armed$"
WAIT = r"^Vorn setup: POST wait (\d+)\.(\d) s$"
ASKS_YES_NO = r"^vorn-board: setup popup trial asks yes or no$"
YES_NO = r"^vorn-board: setup popup trial yes-no answer (\d+) status 0x([0-9A-F]+)$"
PROGRESS_HALF = r"^vorn-board: setup popup trial progress half$"
PROGRESS = r"^vorn-board: setup popup trial progress status 0x([0-9A-F]+)$"
SHOWS_MENU = r"^vorn-board: setup popup trial shows a menu$"
MENU = r"^vorn-board: setup popup trial menu selection (\d+) status 0x([0-9A-F]+)$"
SETUP_SHOWN = r"^Vorn setup: graphical setup shown$"

# The dialogs' panel, 0xFF2B2C2D, seen through nothing: a band across the whole screen width.
PANEL = (0x2B, 0x2C, 0x2D)
BOX_ROW = 300  # inside the message and progress boxes' panel (design rows from 229)
MENU_ROW = 232  # just inside the top of the popup list's band, which ends under its three items
BELOW_MENU_ROW = 540  # still on the progress box's band, below the menu's
SCREEN = (0, 0, 1024, 768)


def band_at(row_y):
    def shown(shot):
        image = shot.convert("RGB")
        row = [image.getpixel((x, row_y)) for x in range(0, image.size[0], 16)]
        near = sum(1 for pixel in row if all(abs(a - b) <= 6 for a, b in zip(pixel, PANEL)))
        return near > len(row) // 2
    return shown


def test_another_drivers_popups_are_drawn_by_setup(machine):
    machine.nvram.set("VornSetupPopupTrial", TRIAL_GUID, b"\x01")
    machine.power_on()
    machine.wait_for_trace(ARMED)
    wait = machine.wait_for_trace(WAIT)
    machine.press("del")

    asked = machine.wait_for_trace(ASKS_YES_NO, since=wait.index)
    machine.wait_for_screen(band_at(BOX_ROW), what="the graphical Yes/No box")
    # A key that arrives while the box is still being drawn is dropped: each key waits for the
    # screen to stand, and Enter waits for Right to have moved the focus.
    before = settled(machine, box=SCREEN)
    machine.screenshot("setup_yes_no")
    machine.press("right")
    machine.wait_for_screen(lambda shot: region_differs(before, shot, SCREEN), what="the focus on No")
    settled(machine, box=SCREEN)
    machine.press("ret")
    answer = machine.wait_for_trace(YES_NO, since=asked.index)
    assert answer.match.groups() == ("1", "0"), "Right moves to No"

    half = machine.wait_for_trace(PROGRESS_HALF, since=answer.index)
    progress = machine.wait_for_trace(PROGRESS, since=half.index)
    assert progress.match.group(1) == "0", "each progress call draws and returns"

    menu_asked = machine.wait_for_trace(SHOWS_MENU, since=progress.index)
    machine.wait_for_screen(lambda shot: band_at(MENU_ROW)(shot) and not band_at(BELOW_MENU_ROW)(shot),
                            what="the graphical menu")
    machine.screenshot("setup_menu")
    machine.press("down")
    machine.press("ret")
    menu = machine.wait_for_trace(MENU, since=menu_asked.index)
    assert menu.match.groups() == ("1", "0"), "Down and Enter choose the second item"
    machine.wait_for_trace(SETUP_SHOWN, since=menu.index)
