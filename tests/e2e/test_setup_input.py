"""Editing values through the real screens, by keys and by pointer: a one-of chosen from its list
shows and enables its dependent rows at once, a two-choice list is chosen from, a number and a
string are typed, a check box's switch flips, and every change is what F10 saves."""

from conftest import (POST_WAIT, SETUP_VARIABLE, dialog_shown, enter_setup, latest_tab, press_until_changed,
                      region_differs, settled, show_tab, text_lines)

SUMMARY = r"^Vorn setup: save summary of (\d+) changes$"
SAVED = r"^Vorn setup: settings saved, the system resets$"
MAIN_FORM, TUNING_FORM, ADVANCED_FORM, BOOT_FORM = 10004, 10009, 10010, 10015

CPU_RATIO, CPU_VOLTAGE_MODE, ERP_READY, OWNER_NAME, BOOT_LOGO, NUM_LOCK = 0x20, 0x22, 0x34, 0x40, 0x38, 0x39
MANUAL = 1

LABELS = (40, 120, 420, 577)  # the prompts of the page's rows
VALUE_X = 675
RATIO_ROW_Y, VOLTAGE_MODE_ROW_Y = 172, 412
SOC_LOAD_LINE_LABEL = (50, 444, 300, 462)  # greyed while the voltages are automatic
OWNER_ROW_Y = 300
ERP_ROW_Y = 276
ERP_CHOICES = (553, 296, 797, 342)  # the two-choice list's popup under its box
BESIDE_POINTER = (720, 296, 797, 342)  # its part the pointer, left on the box, does not cover


def wait_changed(machine, before, box, what):
    return machine.wait_for_screen(lambda shot: region_differs(before, shot, box), what=what)


def value_box(y):
    return (552, y - 14, 798, y + 14)


def type_owner_name(machine, text, since=0):
    """Clicks the owner's name on the main tab, types `text` and Enter."""
    show_tab(machine, MAIN_FORM, since=since, key="left")
    main = settled(machine)
    machine.click(VALUE_X, OWNER_ROW_Y)
    machine.type_text(text)
    machine.press("ret")
    wait_changed(machine, main, value_box(OWNER_ROW_Y), "the typed name")


def save_and_read_setup(machine, summary_shot=None):
    """F10 and Ok; after the reset the machine is switched off and "Setup" read back."""
    mark = machine.trace.mark()
    machine.press("f10")
    summary = machine.wait_for_trace(SUMMARY, since=mark)
    machine.wait_for_screen(dialog_shown, what="the save summary")
    if summary_shot is not None:
        machine.screenshot(summary_shot)
    machine.press("ret")
    machine.wait_for_trace(SAVED, since=summary.index)
    machine.wait_for_trace(POST_WAIT, since=summary.index)
    machine.power_off()
    return machine.nvram.get("Setup", SETUP_VARIABLE)


def test_values_are_edited_by_keys_and_pointer_and_dependent_rows_follow(machine):
    machine.power_on()
    shown = enter_setup(machine)
    tab = show_tab(machine, TUNING_FORM, since=shown.index)
    page = settled(machine)
    rows_before = text_lines(page, LABELS)

    # The pointer opens the voltage mode's choices; the keys pick "Manual".
    machine.click(VALUE_X, VOLTAGE_MODE_ROW_Y)
    listed = machine.wait_for_screen(lambda shot: region_differs(page, shot, (0, 111, 837, 768)),
                                     what="the voltage mode's choices")
    machine.screenshot("one_of_choices")
    machine.press("down")
    wait_changed(machine, listed, (0, 111, 837, 768), "the highlight on Manual")
    machine.press("ret")
    manual = machine.wait_for_screen(lambda shot: text_lines(shot, LABELS) > rows_before,
                                     what="the manual voltages' rows")
    manual = settled(machine)
    manual.save(machine.screenshot_path("manual_voltages"))
    assert region_differs(page, manual, SOC_LOAD_LINE_LABEL), "the load-line row is no longer grey"

    # A number typed into the ratio's box.
    machine.click(VALUE_X, RATIO_ROW_Y)
    machine.type_text("42")
    machine.press("ret")
    wait_changed(machine, manual, value_box(RATIO_ROW_Y), "the typed ratio")

    # A two-choice list opened by a click and chosen by keys, on the Advanced tab.
    tab = show_tab(machine, ADVANCED_FORM, since=tab.index)
    advanced = settled(machine)
    machine.click(VALUE_X, ERP_ROW_Y)
    choices = wait_changed(machine, advanced, ERP_CHOICES, "the list's two choices")
    settled(machine, box=ERP_CHOICES).save(machine.screenshot_path("two_choices"))
    assert text_lines(settled(machine, box=ERP_CHOICES), ERP_CHOICES) == 2, "both choices are readable"
    machine.press("down")
    wait_changed(machine, choices, ERP_CHOICES, "the highlight on Enabled")
    machine.press("ret")
    machine.wait_for_screen(lambda shot: not region_differs(advanced, shot, BESIDE_POINTER), what="the choices to close")

    # A string typed into the owner's name, on the main tab.
    type_owner_name(machine, "Ben", since=tab.index)
    setup = save_and_read_setup(machine, "input_summary")
    assert setup[CPU_VOLTAGE_MODE] == MANUAL
    assert setup[CPU_RATIO] == 42
    assert setup[ERP_READY] == 1
    assert setup[OWNER_NAME:OWNER_NAME + 8] == "Ben\0".encode("utf-16-le")


# The Boot tab's "Bootup NumLock State" is a check box, drawn as a switch: "On" on its left half,
# "Off" on its right, and the current value's half carries the thumb (cyan on, grey off).
NUM_LOCK_ROW_Y = 252
SWITCH_BOX = (552, 239, 741, 265)
ON_HALF, OFF_HALF = (599, NUM_LOCK_ROW_Y), (693, NUM_LOCK_ROW_Y)
THUMB_PROBES = ((560, NUM_LOCK_ROW_Y), (655, NUM_LOCK_ROW_Y))  # inside each half's thumb, beside its text
BOOT_LOGO_ROW_Y = 212
DISABLED_CHOICE = (VALUE_X, BOOT_LOGO_ROW_Y + 29)  # the first row of its popup
POPUP_PROBE = (785, BOOT_LOGO_ROW_Y + 28)  # on the popup's list, right of its first row's text
POPUP_FILL = (0x2B, 0x2C, 0x2D)


def switch_value(shot):
    """"on" or "off" by the half that carries the thumb; None for anything else."""
    left, right = (shot.convert("RGB").getpixel(probe) for probe in THUMB_PROBES)

    def cyan(rgb):
        return rgb[1] - rgb[0] > 40 and rgb[2] - rgb[0] > 40

    if cyan(left) and not cyan(right) and sum(left) > sum(right):
        return "on"
    if not cyan(left) and not cyan(right) and sum(right) > sum(left) + 40:
        return "off"
    return None


def wait_for_switch(machine, value, what):
    machine.wait_for_screen(lambda shot: switch_value(shot) == value, what=what)
    return settled(machine, box=SWITCH_BOX)


def test_a_switch_flips_and_a_one_of_is_chosen_by_pointer_and_both_are_saved(machine):
    machine.power_on()
    shown = enter_setup(machine)
    show_tab(machine, BOOT_FORM, since=shown.index, key="left")
    machine.move_to(300, 650)  # off the page's rows, so that no row is hovered
    page = settled(machine)
    assert switch_value(page) == "on", "the switch starts on, its default"
    page.save(machine.screenshot_path("switch_on"))

    # Keys: down the page to the switch's row, then Enter flips it off.
    for row in ("Fast Boot", "Boot Logo Display", "Bootup NumLock State"):
        press_until_changed(machine, "down", (0, 150, 837, 275), f"the focus on {row}")
        settled(machine)
    machine.press("ret")
    wait_for_switch(machine, "off", "the switch off, by Enter").save(machine.screenshot_path("switch_off_focused"))

    # Pointer: a click on the half that shows the current value changes nothing; one on the
    # other half asks for that value.
    machine.click(*OFF_HALF)
    assert switch_value(settled(machine, box=SWITCH_BOX)) == "off", "a click on the shown value's half changes nothing"
    machine.click(*ON_HALF)
    wait_for_switch(machine, "on", "the switch on, by a click on its left half")
    machine.click(*OFF_HALF)
    wait_for_switch(machine, "off", "the switch off, by a click on its right half")
    machine.move_to(300, 650)
    before = settled(machine)
    before.save(machine.screenshot_path("switch_off"))

    # A one-of chosen by the pointer alone: a click opens its list, a click on a row chooses.
    def popup_open(shot):
        return shot.convert("RGB").getpixel(POPUP_PROBE) == POPUP_FILL

    machine.click(VALUE_X, BOOT_LOGO_ROW_Y)
    machine.wait_for_screen(popup_open, what="the boot logo's choices")
    machine.click(*DISABLED_CHOICE)
    machine.move_to(300, 650)
    machine.wait_for_screen(lambda shot: not popup_open(shot) and region_differs(before, shot, value_box(BOOT_LOGO_ROW_Y)),
                            what="the list closed on Disabled")
    assert switch_value(settled(machine)) == "off", "the switch keeps its value"

    mark = machine.trace.mark()
    machine.press("f10")
    summary = machine.wait_for_trace(SUMMARY, since=mark)
    assert int(summary.match.group(1)) == 2, "two changes: the switch's and the boot logo's"
    machine.wait_for_screen(dialog_shown, what="the save summary")
    machine.press("ret")
    machine.wait_for_trace(SAVED, since=summary.index)

    # After the reset the page shows the saved value.
    shown = enter_setup(machine, since=summary.index)
    show_tab(machine, BOOT_FORM, since=shown.index, key="left")
    machine.move_to(300, 650)
    assert switch_value(settled(machine)) == "off", "the switch is off after the reset"
    machine.power_off()
    setup = machine.nvram.get("Setup", SETUP_VARIABLE)
    assert setup[NUM_LOCK] == 0
    assert setup[BOOT_LOGO] == 0


def test_hyphens_dots_and_blanks_typed_into_a_string_are_kept(machine):
    """"-" and "+" step numbers; in a string they are characters like the others."""
    machine.power_on()
    shown = enter_setup(machine)
    type_owner_name(machine, "ab-cd.e f+1", since=shown.index)
    settled(machine).save(machine.screenshot_path("owner_with_hyphen"))
    setup = save_and_read_setup(machine)
    typed = "ab-cd.e f+1\0".encode("utf-16-le")
    assert setup[OWNER_NAME:OWNER_NAME + len(typed)] == typed
