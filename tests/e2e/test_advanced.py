"""The main road through the Advanced mode: DEL at POST opens it with its tabs, help line and live
monitor; a changed value is listed as "old -> new" by F10; Ok saves and resets; the value and the
change log are in the variables afterwards; and the disk boots."""

import uuid

from PIL import ImageChops

ENTERING_SETUP = r"^Vorn setup: entering setup$"
SETUP_SHOWN = r"^Vorn setup: graphical setup shown$"
WAIT = r"^Vorn setup: POST wait (\d+)\.(\d) s$"
TAB_SHOWN = r"^Vorn setup: tab of form (\d+) shown with (\d+) rows$"
SUMMARY = r"^Vorn setup: save summary of (\d+) changes$"
SAVED = r"^Vorn setup: settings saved, the system resets$"
BOOTED = r"^vorn-target: booted as (\S+) with (\d+) bytes of load options$"

TAB_FORMS = [10003, 10004, 10009, 10010, 10013, 10015, 10017, 10018]
SETUP_GUID = uuid.UUID("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9")
LOG_GUID = uuid.UUID("4034591C-48EA-4CDC-864F-E7CB61CFD0F2")
CPU_RATIO_OFFSET = 0x20

HELP_LINE = (50, 595, 827, 615)  # the help line under the page area
MONITOR = (844, 80, 1024, 688)  # the hardware monitor panel
DIALOG_PANEL = (256, 239, 768, 599)  # where the change log's dialogs stand


PANEL = (0x2B, 0x2C, 0x2D)  # the dialogs' grey panel


def dialog_shown(shot) -> bool:
    """The dialogs' panel fills most of a row across the middle of where they stand."""
    image = shot.convert("RGB")
    left, top, right, bottom = DIALOG_PANEL
    row = [image.getpixel((x, (top + bottom) // 2)) for x in range(left, right, 8)]
    near = sum(1 for pixel in row if all(abs(a - b) <= 6 for a, b in zip(pixel, PANEL)))
    return near > len(row) // 2


def region_differs(before, after, box) -> bool:
    return ImageChops.difference(before.crop(box), after.crop(box)).getbbox() is not None


PAGE_AREA = (0, 111, 837, 577)  # the page lists


def settled(machine):
    """The screen once the page area stops changing (a list that was just shown is drawn)."""
    previous = [machine.screenshot()]

    def unchanged(shot):
        same = not region_differs(previous[0], shot, PAGE_AREA)
        previous[0] = shot
        return same

    return machine.wait_for_screen(unchanged, what="the page to settle")


def enter_setup(machine):
    wait = machine.wait_for_trace(WAIT)
    machine.press("del")
    entering = machine.wait_for_trace(ENTERING_SETUP, since=wait.index)
    return machine.wait_for_trace(SETUP_SHOWN, since=entering.index)


def show_next_tab(machine, key):
    mark = machine.trace.mark()
    machine.press(key)
    return machine.wait_for_trace(TAB_SHOWN, since=mark)


def test_the_main_road_from_del_to_a_saved_change_and_a_boot(machine):
    machine.power_on()
    shown = enter_setup(machine)
    first = machine.wait_for_trace(TAB_SHOWN)
    assert int(first.match.group(1)) == 10004

    # Every tab is reachable with Left and Right and shows rows; each is looked at.
    tab = show_next_tab(machine, "left")
    seen = []
    for index, form in enumerate(TAB_FORMS):
        assert int(tab.match.group(1)) == form
        assert int(tab.match.group(2)) > 0
        seen.append(form)
        settled(machine).save(machine.screenshot_path(f"advanced_tab_{index}_{form}"))
        if index + 1 < len(TAB_FORMS):
            tab = show_next_tab(machine, "right")
    assert seen == TAB_FORMS

    # The monitor's readings move while the screen stands still.
    still = machine.screenshot()
    machine.wait_for_screen(lambda shot: region_differs(still, shot, MONITOR), what="the monitor's readings")

    # The tuning tab: its first row's help shows on the help line; "+" raises the processor ratio.
    while int(tab.match.group(1)) != 10009:
        tab = show_next_tab(machine, "left")
    before = machine.screenshot()
    machine.press("down")
    machine.wait_for_screen(lambda shot: region_differs(before, shot, HELP_LINE), what="the help line")
    machine.press("shift+equal")
    machine.press("shift+equal")

    mark = machine.trace.mark()
    machine.press("f10")
    summary = machine.wait_for_trace(SUMMARY, since=mark)
    assert int(summary.match.group(1)) == 1
    # The page under it changed too (the help line, the value): only the dialog's panel will do.
    machine.wait_for_screen(dialog_shown, what="the save summary")
    machine.screenshot("advanced_save_summary")
    machine.press("enter")
    machine.wait_for_trace(SAVED, since=summary.index)
    machine.wait_for_trace(WAIT, since=summary.index)
    machine.power_off()

    setup = machine.nvram.get("Setup", SETUP_GUID)
    assert setup is not None and setup[CPU_RATIO_OFFSET] == 2
    log = machine.nvram.get("BiosEventLog", LOG_GUID)
    assert log is not None
    lines = [line for line in log.decode("utf-16-le").split("\0") if line]
    assert lines[0].startswith("[") and lines[0].endswith("]")
    assert lines[1].endswith("[0]->[2]")

    # The next start keeps the setting and, left alone, boots the disk.
    machine.power_on()
    machine.wait_for_trace(BOOTED)
