"""Overclocking profiles on a real FAT USB drive: the tuning form's "O.C. Profile" row opens the
profile page; F2 saves the current settings as a profile under a typed name and Ctrl+F2 writes the
readable list of them beside it; the settings are changed; loading the profile with Enter puts them
back, and a save keeps what was loaded."""

from conftest import (PAGE_AREA, SETUP_VARIABLE, dialog_shown, enter_setup, press_until_changed, read_usb_file,
                      region_differs, settled, show_tab)

SHOWN = r"^Vorn setup: profile page shown$"
LISTS = r"^Vorn setup: profile page lists (\S+), (\d+) entries$"
PROFILE_SAVED = r"^Vorn setup: profile (\S+) saved$"
LIST_SAVED = r"^Vorn setup: settings list (\S+) saved$"
LOADED = r"^Vorn setup: profile (\S+) loaded with result (-?\d+)$"
LEFT = r"^Vorn setup: profile page left$"
SUMMARY = r"^Vorn setup: save summary of (\d+) changes$"
SAVED = r"^Vorn setup: settings saved, the system resets$"

TUNING_FORM = 10009
CPU_RATIO_OFFSET = 0x20
HELP_LINE = (50, 595, 827, 615)
FIRST_ROW_VALUE = (552, 160, 798, 187)
SCREEN = (0, 0, 1024, 768)
# The profile page's file list, under its "Folder" heading.
FILE_LIST = (320, 230, 980, 530)


def page_drawn(shot):
    """The profile page covers the Advanced frame's dark page area with its own backdrop."""
    return not dialog_shown(shot) and shot.convert("RGB").getpixel((8, 760)) != (0, 0, 0)


def dialog_closed(shot):
    return not dialog_shown(shot)


def answer(machine, key="ret", closes=True):
    """Presses `key` in a shown box once it stands, and waits for it to close unless another
    follows at once."""
    machine.wait_for_screen(dialog_shown, what="a box")
    settled(machine, box=SCREEN)
    machine.press(key)
    if closes:
        machine.wait_for_screen(dialog_closed, what="the box to close")


def open_profile_page(machine):
    """From the tuning tab: End to the last row, "O.C. Profile", and Enter; then Enter on the drive."""
    mark = machine.trace.mark()
    press_until_changed(machine, "end", HELP_LINE, "the O.C. Profile row's help")
    settled(machine)
    machine.press("ret")
    machine.wait_for_trace(SHOWN, since=mark)
    shot = settled(machine, box=SCREEN)
    machine.press("ret")
    listed = machine.wait_for_trace(LISTS, since=mark)
    assert listed.match.group(1) == "fs1:\\", "the drive list offers the USB drive"
    settled(machine, box=SCREEN)
    return shot, listed


def type_name(machine, name):
    """Types into the name box a key at a time, each once the last has shown."""
    machine.wait_for_screen(dialog_shown, what="the name box")
    settled(machine, box=SCREEN)
    for char in name:
        press_until_changed(machine, char, SCREEN, f"{char} typed")
    settled(machine, box=SCREEN)
    machine.press("ret")


def leave_profile_page(machine, since):
    machine.press("esc")
    machine.wait_for_screen(dialog_shown, what="Do you want to exit O.C. Profile?")
    machine.screenshot("exit_question")
    answer(machine)
    machine.wait_for_trace(LEFT, since=since)
    return settled(machine)


def back_to_ratio(machine, ratio_help):
    """Up, a row at a time, until the ratio row's help is on the help line again."""
    for _ in range(12):
        if not region_differs(ratio_help, settled(machine, box=HELP_LINE), HELP_LINE):
            return
        press_until_changed(machine, "up", PAGE_AREA, "the focus on the row above")
    raise AssertionError("the ratio row was not reached")


def raise_ratio(machine):
    press_until_changed(machine, "shift+equal", FIRST_ROW_VALUE, "the ratio to rise")


def test_a_saved_profile_restores_the_settings_it_was_made_from(make_machine, tmp_path):
    usb = tmp_path / "usb"
    usb.mkdir()
    (usb / "README.TXT").write_text("a drive for overclocking profiles\n")
    machine = make_machine(usb_dir=usb)
    machine.power_on()
    shown = enter_setup(machine)
    show_tab(machine, TUNING_FORM, since=shown.index)
    tuning = settled(machine)
    tuning.save(machine.screenshot_path("tuning_tab"))

    # The ratio raised to 2, unsaved, and a profile made of it.
    press_until_changed(machine, "down", HELP_LINE, "the ratio row's help")
    ratio_help = settled(machine, box=HELP_LINE)
    raise_ratio(machine)
    raise_ratio(machine)
    page, listed = open_profile_page(machine)
    page.save(machine.screenshot_path("profile_page"))
    assert listed.match.group(2) == "0", "README.TXT is not a profile"

    mark = machine.trace.mark()
    machine.press("f2")
    type_name(machine, "OC1")
    saved = machine.wait_for_trace(PROFILE_SAVED, since=mark)
    assert saved.match.group(1) == "fs1:\\OC1.CMO"
    machine.wait_for_screen(dialog_shown, what="BIOS settings saved successfully!")
    settled(machine, box=SCREEN).save(machine.screenshot_path("profile_saved"))
    answer(machine)
    relisted = machine.wait_for_trace(LISTS, since=saved.index)
    assert relisted.match.group(2) == "1", "the new profile is listed"

    machine.press("ctrl+f2")
    machine.wait_for_screen(dialog_shown, what="the settings list's name box")
    settled(machine, box=SCREEN).save(machine.screenshot_path("settings_name"))
    type_name(machine, "OC1")
    written = machine.wait_for_trace(LIST_SAVED, since=relisted.index)
    assert written.match.group(1) == "fs1:\\OC1_setting.txt"
    answer(machine)
    machine.wait_for_trace(LISTS, since=written.index)
    listing = settled(machine, box=SCREEN)
    listing.save(machine.screenshot_path("profile_listed"))
    leave_profile_page(machine, written.index)

    # The ratio raised once more, then the profile loaded: the ratio is 2 again.
    back_to_ratio(machine, ratio_help)
    raise_ratio(machine)
    mark = machine.trace.mark()
    open_profile_page(machine)
    machine.press("ret")  # OC1.CMO, the list's only row
    machine.wait_for_screen(dialog_shown, what="Do you want to load the BIOS settings?")
    machine.screenshot("load_question")
    answer(machine, closes=False)
    loaded = machine.wait_for_trace(LOADED, since=mark)
    assert loaded.match.groups() == ("fs1:\\OC1.CMO", "0")
    machine.wait_for_screen(dialog_shown, what="BIOS settings loaded successfully!")
    settled(machine, box=SCREEN).save(machine.screenshot_path("profile_loaded"))
    answer(machine)
    leave_profile_page(machine, loaded.index)

    # F10 keeps what the profile put back.
    machine.press("f10")
    summary = machine.wait_for_trace(SUMMARY, since=loaded.index)
    assert int(summary.match.group(1)) == 1, "the ratio, 0 -> 2"
    answer(machine)
    machine.wait_for_trace(SAVED, since=summary.index)
    machine.power_off()
    assert machine.nvram.get("Setup", SETUP_VARIABLE)[CPU_RATIO_OFFSET] == 2

    text = read_usb_file(machine.paths.usb, "OC1_setting.txt")
    assert text[:2] == b"\xff\xfe"
    lines = text[2:].decode("utf-16-le").split("\r\n")
    assert lines[0].startswith("[") and lines[0].endswith("]") and len(lines[0]) == 21, lines[0]
    assert "CPU Ratio [2]" in lines
    assert lines[-1] == "", "every line ends with CR LF"
    assert read_usb_file(machine.paths.usb, "OC1.CMO")[:4] == b"VOCP"

