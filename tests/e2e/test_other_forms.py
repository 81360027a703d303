"""Other drivers' forms in the graphical setup: the Advanced tab lists every form set that the
emulator's firmware publishes under "Device Configuration"; Enter on a row opens that form set's
first page, and Escape comes back to the tab's page."""

from PIL import ImageChops

from conftest import settled
from vornvm import variables

WAIT = r"^Vorn setup: POST wait (\d+)\.(\d) s$"
SETUP_SHOWN = r"^Vorn setup: graphical setup shown$"
TAB_SHOWN = r"^Vorn setup: tab of form (\d+) shown with (\d+) rows$"
PAGE_SHOWN = r"^Vorn setup: page of form (\d+) of ([0-9A-F-]{36}) shown with (\d+) rows$"
FORM_SET = r"^Vorn setup: form set ([0-9A-F-]{36}) parsed: (\d+) pages"

BOARD_FORM_SET = str(variables.BOARD_FORM_SET).upper()
ADVANCED_TAB = 10010
DRIVER_HEALTH_FORM = 10090  # the row after the form sets' rows
# The Advanced tab's rows before the form sets' rows: processor page, SATA mode, ErP.
ROWS_BEFORE_FORM_SETS = 3
PAGE_AREA = (0, 111, 837, 577)
# The platform, RAM disk, Secure Boot and TLS forms, and with a NIC at least two network ones.
AT_LEAST_OTHER_FORM_SETS = 5


def differs(before, after, box=PAGE_AREA) -> bool:
    return ImageChops.difference(before.crop(box), after.crop(box)).getbbox() is not None


def press_and_wait_for_change(machine, key):
    # A key that arrives while the screen is still being drawn is dropped: wait for it to stand.
    before = settled(machine)
    machine.press(key)
    machine.wait_for_screen(lambda shot: differs(before, shot), what=f"the focus to move on {key}")


def test_each_listed_form_set_opens_and_escape_comes_back(make_machine):
    machine = make_machine(extra_args=["-nic", "user,model=virtio-net-pci"])
    machine.power_on()
    wait = machine.wait_for_trace(WAIT, timeout=120)
    machine.press("del")
    machine.wait_for_trace(SETUP_SHOWN, since=wait.index, timeout=180)
    tab = machine.wait_for_trace(TAB_SHOWN)
    while int(tab.match.group(1)) != ADVANCED_TAB:
        mark = machine.trace.mark()
        machine.press("right")
        tab = machine.wait_for_trace(TAB_SHOWN, since=mark)
    published = {line.split()[4] for line in machine.trace.lines() if "parsed:" in line} - {BOARD_FORM_SET}

    opened = []
    downs = 1 + ROWS_BEFORE_FORM_SETS  # from the tab bar into the list first
    while True:
        for _ in range(downs):
            press_and_wait_for_change(machine, "down")
        before = settled(machine)
        mark = machine.trace.mark()
        machine.press("ret")
        shown = machine.wait_for_trace(PAGE_SHOWN, since=mark)
        machine.wait_for_screen(lambda shot: differs(before, shot), what="the page drawn")
        form, form_set, rows = int(shown.match.group(1)), shown.match.group(2), int(shown.match.group(3))
        if form_set == BOARD_FORM_SET:
            assert form == DRIVER_HEALTH_FORM, "past the form sets' rows comes the health row"
            break
        assert rows > 0 and form_set not in opened
        opened.append(form_set)
        settled(machine).save(machine.screenshot_path(f"form_set_{len(opened)}"))
        machine.press("esc")
        back = machine.wait_for_trace(PAGE_SHOWN, since=shown.index + 1)
        assert (int(back.match.group(1)), back.match.group(2)) == (ADVANCED_TAB, BOARD_FORM_SET)
        # Back on the tab's page the row that opened the form set keeps the focus.
        downs = 1
        assert len(opened) <= len(published)

    assert len(opened) >= AT_LEAST_OTHER_FORM_SETS
    assert set(opened) <= published
