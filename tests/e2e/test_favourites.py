"""The favourites across a reset: a question pinned in the pinned items editor is edited on the
favourites tab, saved with F10, and is still pinned, with its new value, after the reset. A pinned
submenu opens its page from the favourites tab, and Escape goes back to the tab."""


from conftest import (POST_WAIT, SETUP_VARIABLE, dialog_shown, enter_setup, latest_tab,
                      press_until_changed, settled, show_tab, text_lines)
from vornvm.variables import SETUP_RECORDS as PINNED_GUID


SUMMARY = r"^Vorn setup: save summary of (\d+) changes$"
SAVED = r"^Vorn setup: settings saved, the system resets$"
PINNED_EDITOR = r"^Vorn setup: pinned items editor shown with (\d+) items$"
PINNED = r"^Vorn setup: question pinned from form (\d+), (\d+) pinned$"
PAGE_SHOWN = r"^Vorn setup: page of form (\d+) of \S+ shown with (\d+) rows$"

TUNING_FORM, FAVOURITES_FORM = 10009, 10003
CPU_RATIO_OFFSET = 0x20
EDITOR_PANEL = (20, 26, 34)
EDITOR_PROBE = (300, 300)
EDITOR_TITLE_MARK = (6, 92)  # the cyan bar before "Setup Tree Map"
CYAN = (28, 236, 254)
TUNING_MAP_TAB = (78, 146)  # the editor's second form tab: the tuning form
ADVANCED_MAP_TAB = (78, 169)  # the third: the advanced form, whose first question is a submenu
ADVANCED_FORM, CPU_CONFIGURATION_FORM = 10010, 10038
DELETE_ALL = (815, 641)
FIRST_PINNED_ITEM = (700, 123)
HELP_LINE = (50, 595, 827, 615)
FIRST_ROW_VALUE = (552, 120, 798, 148)  # the favourites tab's first row: no back row above it


def editor_shown(shot) -> bool:
    rgb = shot.convert("RGB")
    return rgb.getpixel(EDITOR_PROBE) == EDITOR_PANEL and rgb.getpixel(EDITOR_TITLE_MARK) == CYAN


def pin_the_tuning_forms_first_question(machine):
    """F3, "Delete All", the tuning form's map, Enter on its first question; back with Escape."""
    pin_the_first_question_of(machine, TUNING_MAP_TAB, TUNING_FORM)


def pin_the_first_question_of(machine, map_tab, form):
    """F3, "Delete All", the map of the form, Enter on its first question; back with Escape."""
    mark = machine.trace.mark()
    machine.press("f3")
    machine.wait_for_trace(PINNED_EDITOR, since=mark)
    machine.wait_for_screen(editor_shown, what="the pinned items editor")
    before = machine.screenshot()
    machine.click(*DELETE_ALL)
    machine.wait_for_screen(lambda shot: shot.tobytes() != before.tobytes(), what="the pinned list emptied")
    before = settled(machine, box=(0, 0, 1024, 768))
    machine.click(*map_tab)
    machine.wait_for_screen(lambda shot: shot.tobytes() != before.tobytes(), what="the form's map")
    settled(machine, box=(0, 0, 1024, 768))
    mark = machine.trace.mark()
    machine.press("ret")
    pinned = machine.wait_for_trace(PINNED, since=mark)
    assert (int(pinned.match.group(1)), int(pinned.match.group(2))) == (form, 1)
    settled(machine, box=(0, 0, 1024, 768)).save(machine.screenshot_path("pinned_editor_one_pin"))
    machine.press("esc")
    machine.wait_for_screen(lambda shot: not editor_shown(shot), what="the Advanced mode again")


def save_and_reset(machine, changes):
    mark = machine.trace.mark()
    machine.press("f10")
    summary = machine.wait_for_trace(SUMMARY, since=mark)
    assert int(summary.match.group(1)) == changes
    machine.wait_for_screen(dialog_shown, what="the save summary")
    machine.press("enter")
    machine.wait_for_trace(SAVED, since=summary.index)
    return machine.wait_for_trace(POST_WAIT, since=summary.index)


def test_a_pinned_question_is_edited_on_the_favourites_tab_and_kept_after_a_reset(machine):
    machine.power_on()
    shown = enter_setup(machine)
    tab = latest_tab(machine, shown.index)
    pin_the_tuning_forms_first_question(machine)

    # The favourites tab shows the one pinned question; Down enters its row (whose help the line
    # already shows) and "+" raises its value there.
    tab = show_tab(machine, FAVOURITES_FORM, since=tab.index, key="left")
    assert int(tab.match.group(2)) == 1
    machine.press("down")
    settled(machine)
    press_until_changed(machine, "shift+equal", FIRST_ROW_VALUE, "the pinned value raised")
    settled(machine).save(machine.screenshot_path("favourites_tab_edited"))
    post = save_and_reset(machine, changes=1)

    # Saved: the raised ratio and one pinned record of the tuning form.
    machine.power_off()
    setup = machine.nvram.get("Setup", SETUP_VARIABLE)
    pinned = machine.nvram.get("Pinned", PINNED_GUID)
    assert setup is not None and setup[CPU_RATIO_OFFSET] == 1
    assert pinned is not None and len(pinned) == 6
    assert int.from_bytes(pinned[4:6], "little") == TUNING_FORM
    assert machine.nvram.get("CheckFavDelAll", PINNED_GUID) == b"\x00"

    # After the reset the favourites tab holds the same question with its new value.
    machine.power_on()
    shown = enter_setup(machine)
    tab = show_tab(machine, FAVOURITES_FORM, since=shown.index, key="left")
    assert int(tab.match.group(2)) == 1
    settled(machine).save(machine.screenshot_path("favourites_tab_after_reset"))

    # In the editor the list holds it; F4 on it opens its page with its row focused, whose help the
    # help line shows.
    mark = machine.trace.mark()
    machine.press("f3")
    assert int(machine.wait_for_trace(PINNED_EDITOR, since=mark).match.group(1)) == 1
    machine.wait_for_screen(editor_shown, what="the pinned items editor")
    settled(machine, box=(0, 0, 1024, 768))
    machine.click(*FIRST_PINNED_ITEM)
    settled(machine, box=(0, 0, 1024, 768))
    mark = machine.trace.mark()
    machine.press("f4")
    page = machine.wait_for_trace(PAGE_SHOWN, since=mark)
    assert int(page.match.group(1)) == TUNING_FORM
    shot = machine.wait_for_screen(lambda shot: not editor_shown(shot) and text_lines(shot, HELP_LINE) == 1,
                                   what="the pinned question's page with its help")
    shot.save(machine.screenshot_path("pinned_item_opened"))


def test_a_page_opened_on_the_favourites_tab_goes_back_to_it(machine):
    machine.power_on()
    shown = enter_setup(machine)
    tab = latest_tab(machine, shown.index)
    pin_the_first_question_of(machine, ADVANCED_MAP_TAB, ADVANCED_FORM)
    tab = show_tab(machine, FAVOURITES_FORM, since=tab.index, key="left")
    assert int(tab.match.group(2)) == 1

    # Down and Enter on the pinned submenu open its page, whose path starts at the favourites.
    machine.press("down")
    settled(machine)
    mark = machine.trace.mark()
    machine.press("ret")
    page = machine.wait_for_trace(PAGE_SHOWN, since=mark)
    assert int(page.match.group(1)) == CPU_CONFIGURATION_FORM
    settled(machine).save(machine.screenshot_path("favourites_submenu_opened"))

    mark = machine.trace.mark()
    machine.press("esc")
    back = machine.wait_for_trace(PAGE_SHOWN, since=mark)
    assert int(back.match.group(1)) == FAVOURITES_FORM
    settled(machine).save(machine.screenshot_path("favourites_after_escape"))
    assert not dialog_shown(machine.screenshot()), "Escape went back rather than asking to leave"
