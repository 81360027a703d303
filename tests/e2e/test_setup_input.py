"""Editing values through the real screens, by keys and by pointer: a one-of chosen from its list
shows and enables its dependent rows at once, a switch flips, a number and a string are typed, and
every change is what F10 saves."""

from conftest import (POST_WAIT, SETUP_VARIABLE, dialog_shown, enter_setup, latest_tab, region_differs,
                      settled, show_tab, text_lines)

SUMMARY = r"^Vorn setup: save summary of (\d+) changes$"
SAVED = r"^Vorn setup: settings saved, the system resets$"
MAIN_FORM, TUNING_FORM, ADVANCED_FORM = 10004, 10009, 10010

CPU_RATIO, CPU_VOLTAGE_MODE, ERP_READY, OWNER_NAME = 0x20, 0x22, 0x34, 0x40
MANUAL = 1

LABELS = (40, 120, 420, 577)  # the prompts of the page's rows
VALUE_X = 675
RATIO_ROW_Y, VOLTAGE_MODE_ROW_Y = 172, 412
SOC_LOAD_LINE_LABEL = (50, 444, 300, 462)  # greyed while the voltages are automatic
OWNER_ROW_Y = 300
ERP_ROW_Y = 276
ERP_CHOICES = (553, 296, 797, 342)  # the switch's popup under its box
BESIDE_POINTER = (720, 296, 797, 342)  # its part the pointer, left on the box, does not cover


def wait_changed(machine, before, box, what):
    return machine.wait_for_screen(lambda shot: region_differs(before, shot, box), what=what)


def dark_text_lines(shot, box) -> int:
    """Bands of pixel rows with dark (text) pixels: the unhighlighted rows of a popup's white list."""
    region = shot.crop(box).convert("L")
    width, height = region.size
    pixels = region.load()
    lines, inside = 0, False
    for y in range(height):
        dark = any(pixels[x, y] < 0x80 for x in range(2, width - 2))
        lines += 1 if dark and not inside else 0
        inside = dark
    return lines


def value_box(y):
    return (552, y - 14, 798, y + 14)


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

    # A switch's choices opened by a click and chosen by keys, on the Advanced tab.
    tab = show_tab(machine, ADVANCED_FORM, since=tab.index)
    advanced = settled(machine)
    machine.click(VALUE_X, ERP_ROW_Y)
    choices = wait_changed(machine, advanced, ERP_CHOICES, "the switch's two choices")
    settled(machine, box=ERP_CHOICES).save(machine.screenshot_path("switch_choices"))
    assert dark_text_lines(settled(machine, box=ERP_CHOICES), ERP_CHOICES) == 1, "the other choice is readable"
    machine.press("down")
    wait_changed(machine, choices, ERP_CHOICES, "the highlight on Enabled")
    machine.press("ret")
    machine.wait_for_screen(lambda shot: not region_differs(advanced, shot, BESIDE_POINTER), what="the choices to close")

    # A string typed into the owner's name, on the main tab.
    show_tab(machine, MAIN_FORM, since=tab.index, key="left")
    main = settled(machine)
    machine.click(VALUE_X, OWNER_ROW_Y)
    machine.type_text("Ben")
    machine.press("ret")
    wait_changed(machine, main, value_box(OWNER_ROW_Y), "the typed name")

    mark = machine.trace.mark()
    machine.press("f10")
    summary = machine.wait_for_trace(SUMMARY, since=mark)
    machine.wait_for_screen(dialog_shown, what="the save summary")
    machine.screenshot("input_summary")
    machine.press("ret")
    machine.wait_for_trace(SAVED, since=summary.index)
    machine.wait_for_trace(POST_WAIT, since=summary.index)
    machine.power_off()

    setup = machine.nvram.get("Setup", SETUP_VARIABLE)
    assert setup[CPU_VOLTAGE_MODE] == MANUAL
    assert setup[CPU_RATIO] == 42
    assert setup[ERP_READY] == 1
    assert setup[OWNER_NAME:OWNER_NAME + 8] == "Ben\0".encode("utf-16-le")
