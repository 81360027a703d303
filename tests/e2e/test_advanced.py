"""The main road through the Advanced mode: DEL at POST opens it with its tabs, help line, running
clock and live monitor; a changed value is listed as "old -> new" by F10 on the screen; Ok saves
and resets; the value and the change log are in the variables afterwards and "Last Modified" shows
them; and the disk boots."""


from conftest import (BOOTED, POST_WAIT, SETUP_VARIABLE, dialog_shown, enter_setup, latest_tab,
                      press_until_changed, readme_image, region_differs, settled, show_tab, text_lines)
from vornvm.variables import SETUP_RECORDS as LOG_GUID

SUMMARY = r"^Vorn setup: save summary of (\d+) changes$"
SAVED = r"^Vorn setup: settings saved, the system resets$"

TAB_FORMS = [10003, 10004, 10009, 10010, 10013, 10015, 10017, 10018]
START_FORM, TUNING_FORM, MONITOR_FORM = 10004, 10009, 10013
CPU_RATIO_OFFSET = 0x20

HELP_LINE = (50, 595, 827, 615)  # the help line under the page area
MONITOR = (844, 80, 1024, 688)  # the hardware monitor panel
FIRST_ROW_VALUE = (552, 160, 798, 187)  # the value box of the tuning form's first row
DIALOG_LIST = (258, 298, 490, 538)  # the change log dialogs' lines where they begin, left of the buttons that follow a short list
LAST_MODIFIED_BUTTON = (75, 720)
SYSTEM_TIME = (550, 250, 700, 276)  # the main form's time row, with seconds
README_TABS = {10004: "advanced_main", 10009: "advanced_tuning"}


def test_the_main_road_from_del_to_a_saved_change_and_a_boot(machine):
    machine.power_on()
    shown = enter_setup(machine)
    first = latest_tab(machine, shown.index)
    assert int(first.match.group(1)) == START_FORM

    # Every tab is reachable with Left and Right and shows rows; each is looked at.
    tab = show_tab(machine, TAB_FORMS[0], since=shown.index, key="left")
    for index, form in enumerate(TAB_FORMS):
        tab = show_tab(machine, form, since=tab.index)
        assert int(tab.match.group(2)) > 0
        shot = settled(machine)
        shot.save(machine.screenshot_path(f"advanced_tab_{index}_{form}"))
        if form in README_TABS:
            readme_image(shot, README_TABS[form])
        if form == START_FORM:
            # The clock runs: the main form's time row shows the seconds.
            machine.wait_for_screen(lambda later: region_differs(shot, later, SYSTEM_TIME), what="the time to run")
        if form == MONITOR_FORM:
            # The monitor's own tab: its readings move there too.
            machine.wait_for_screen(lambda later: region_differs(shot, later, MONITOR), what="the monitor's readings")

    # The monitor's readings move while the screen stands still.
    still = machine.screenshot()
    machine.wait_for_screen(lambda shot: region_differs(still, shot, MONITOR), what="the monitor's readings")

    # The tuning tab: its first row's help shows on the help line; "+" raises the processor ratio.
    tab = show_tab(machine, TUNING_FORM, since=tab.index, key="left")
    press_until_changed(machine, "down", HELP_LINE, "the help line")
    press_until_changed(machine, "shift+equal", FIRST_ROW_VALUE, "the ratio at 1")
    press_until_changed(machine, "shift+equal", FIRST_ROW_VALUE, "the ratio at 2")

    # F10 shows the summary on the screen: the dialog's panel and its one line of change.
    mark = machine.trace.mark()
    machine.press("f10")
    summary = machine.wait_for_trace(SUMMARY, since=mark)
    assert int(summary.match.group(1)) == 1
    shot = machine.wait_for_screen(lambda shot: dialog_shown(shot) and text_lines(shot, DIALOG_LIST) == 1,
                                   what="the save summary with its line")
    shot.save(machine.screenshot_path("advanced_save_summary"))
    readme_image(shot, "save_summary")
    machine.press("enter")
    machine.wait_for_trace(SAVED, since=summary.index)
    machine.wait_for_trace(POST_WAIT, since=summary.index)
    machine.power_off()

    setup = machine.nvram.get("Setup", SETUP_VARIABLE)
    assert setup is not None and setup[CPU_RATIO_OFFSET] == 2
    log = machine.nvram.get("BiosEventLog", LOG_GUID)
    assert log is not None
    lines = [line for line in log.decode("utf-16-le").split("\0") if line]
    assert lines[0].startswith("[") and lines[0].endswith("]")
    assert lines[1].endswith("[0]->[2]")

    # After the reset, "Last Modified" shows that log: its time stamp and its one change.
    machine.power_on()
    shown = enter_setup(machine)
    latest_tab(machine, shown.index)
    settled(machine)
    machine.click(*LAST_MODIFIED_BUTTON)
    viewer = machine.wait_for_screen(lambda shot: dialog_shown(shot) and text_lines(shot, DIALOG_LIST) == 2,
                                     what="the change log viewer with two lines")
    viewer.save(machine.screenshot_path("advanced_last_modified"))
    readme_image(viewer, "last_modified")
    machine.power_off()
    assert machine.nvram.get("Setup", SETUP_VARIABLE) == setup

    # The next start keeps the setting and, left alone, boots the disk.
    machine.power_on()
    machine.wait_for_trace(BOOTED)
