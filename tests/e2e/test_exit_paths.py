"""The ways out of setup and back to known values: Escape leaves without saving and changes no byte
of "Setup"; F2 puts back the stored values and F5 the defaults; and a value that a no-submit check
refuses keeps setup open and the variable as it was."""

from conftest import (BOOTED, POST_WAIT, SETUP_VARIABLE, dialog_shown, enter_setup, press_until_changed,
                      show_tab, text_lines)

SUMMARY = r"^Vorn setup: save summary of (\d+) changes$"
SAVED = r"^Vorn setup: settings saved, the system resets$"
NOT_SAVED = r"^Vorn setup: the save did not complete, setup stays$"
FRONT_PAGE_SHOWN = r"^Vorn setup: front page shown, panels in order"

TUNING_FORM = 10009
CPU_RATIO_OFFSET = 0x20
DRAM_VOLTAGE_OFFSET = 0x2C  # u16, millivolts; above 1600 no save is allowed
HELP_LINE = (50, 595, 827, 615)
FIRST_ROW_VALUE = (552, 160, 798, 187)
DIALOG_LIST = (258, 298, 490, 538)  # the summary's lines where they begin, left of the buttons that follow a short list
TUNING_TAB_TITLE = (370, 86, 440, 106)  # the tuning tab's title, cyan while the tab is focused
ADVANCED_FORM = 10010  # the tab right of the tuning tab
LONE_OK_BUTTON = (500, 350)  # inside the Ok button of a message box of one button, beside its text, under a one-line message


def is_cyan(pixel) -> bool:
    red, green, blue = pixel[:3]
    return red < 100 and green > 180 and blue > 180


def tuning_tab_focused(shot) -> bool:
    title = shot.convert("RGB").crop(TUNING_TAB_TITLE)
    return any(is_cyan(pixel) for pixel in title.getdata())


def ratio_row(machine, since=0):
    """Opens setup on the tuning tab with its first row, the processor ratio, focused."""
    shown = enter_setup(machine, since=since)
    show_tab(machine, TUNING_FORM, since=shown.index)
    press_until_changed(machine, "down", HELP_LINE, "the ratio row's help")
    return shown


def raise_ratio(machine):
    press_until_changed(machine, "shift+equal", FIRST_ROW_VALUE, "the ratio to rise")


def confirm(machine, key):
    """Presses a key that asks first, waits for its box and answers Ok."""
    machine.press(key)
    machine.wait_for_screen(dialog_shown, what=f"the box of {key}")
    machine.press("enter")
    machine.wait_for_screen(lambda shot: not dialog_shown(shot), what=f"the box of {key} to close")


def save(machine, changes=None):
    """F10 and Ok; `changes` is the number of listed changes, None for any but none."""
    mark = machine.trace.mark()
    machine.press("f10")
    summary = machine.wait_for_trace(SUMMARY, since=mark)
    listed = int(summary.match.group(1))
    assert listed == changes if changes is not None else listed > 0
    # Each change a line; "No changes made" when there is none.
    machine.wait_for_screen(lambda shot: dialog_shown(shot) and text_lines(shot, DIALOG_LIST) == max(listed, 1),
                            what="the save summary")
    machine.press("enter")
    machine.wait_for_trace(SAVED, since=summary.index)
    return machine.wait_for_trace(POST_WAIT, since=summary.index)


def setup_variable(machine):
    machine.power_off()
    return machine.nvram.get("Setup", SETUP_VARIABLE)


def test_escape_f2_and_f5_restore_and_a_no_submit_check_keeps_setup_open(machine):
    machine.power_on()
    ratio_row(machine)
    raise_ratio(machine)
    save(machine, changes=1)
    stored = setup_variable(machine)
    assert stored[CPU_RATIO_OFFSET] == 1

    # Escape, then Ok: setup is left without saving for the front page, whose "Continue" boots the
    # disk; no byte changed.
    machine.power_on()
    ratio_row(machine)
    raise_ratio(machine)
    mark = machine.trace.mark()
    confirm(machine, "esc")
    machine.wait_for_trace(FRONT_PAGE_SHOWN, since=mark)
    machine.press("right")
    machine.press("ret")
    machine.wait_for_trace(BOOTED)
    assert setup_variable(machine) == stored

    # F2 takes the changed ratio back to the stored one: nothing is left to save. The focus goes
    # to the tab the page was opened from; Right and Left come back to the page, on the ratio's
    # row it remembered.
    machine.power_on()
    shown = ratio_row(machine)
    before = machine.screenshot().crop(FIRST_ROW_VALUE)
    raise_ratio(machine)
    confirm(machine, "f2")
    machine.wait_for_screen(tuning_tab_focused, what="the tuning tab focused")
    tab = show_tab(machine, ADVANCED_FORM, since=shown.index)
    show_tab(machine, TUNING_FORM, since=tab.index, key="left")
    machine.wait_for_screen(lambda shot: shot.crop(FIRST_ROW_VALUE).tobytes() == before.tobytes(),
                            what="the stored ratio back in its row")
    post = save(machine, changes=0)

    # F5 loads the defaults: the ratio goes back to Auto (0), the memory voltage to 1.2 V.
    ratio_row(machine, since=post.index)
    confirm(machine, "f5")
    save(machine)
    defaults = setup_variable(machine)
    assert defaults[CPU_RATIO_OFFSET] == 0
    assert int.from_bytes(defaults[DRAM_VOLTAGE_OFFSET:DRAM_VOLTAGE_OFFSET + 2], "little") == 1200

    # A memory voltage above the limit fails the no-submit check: Ok keeps setup open, unsaved.
    refused = bytearray(defaults)
    refused[DRAM_VOLTAGE_OFFSET:DRAM_VOLTAGE_OFFSET + 2] = (1700).to_bytes(2, "little")
    machine.nvram.set("Setup", SETUP_VARIABLE, bytes(refused))
    machine.power_on()
    shown = enter_setup(machine)
    show_tab(machine, TUNING_FORM, since=shown.index)
    mark = machine.trace.mark()
    machine.press("f10")
    machine.wait_for_trace(SUMMARY, since=mark)
    machine.wait_for_screen(dialog_shown, what="the save summary")
    machine.press("enter")
    # The check's message stands in a box of one Ok button; Ok goes back to setup.
    machine.wait_for_screen(lambda shot: is_cyan(shot.getpixel(LONE_OK_BUTTON)), what="the no-submit message")
    machine.screenshot("no_submit_refused")
    machine.press("enter")
    machine.wait_for_trace(NOT_SAVED, since=mark)
    machine.wait_for_screen(lambda shot: not dialog_shown(shot), what="setup without a dialog")
    assert machine.trace.find(SAVED, since=mark) is None
    assert setup_variable(machine) == bytes(refused)
