"""The dashboard: F7 from the Advanced mode shows it with live readings and its storage lines, F7
goes back; F8 on the dashboard opens the boot menu popup, Enter boots the first device, and the
dashboard comes back when the boot target returns; a tuning mode picked on it and a dragged boot
order are kept by F10's save over the reset."""

import shutil

from PIL import ImageChops
from vornvm.machine import default_esp
from vornvm.waiting import WaitTimeout

from conftest import POST_WAIT, dialog_shown
from test_advanced import enter_setup

TAB_SHOWN = r"^Vorn setup: tab of form (\d+) shown with (\d+) rows$"
DASHBOARD_SHOWN = r"^Vorn setup: dashboard shown, (\d+) boot options listed$"
ADVANCED_BACK = r"^Vorn setup: back to the Advanced mode$"
POPUP = r"^Vorn setup: boot menu popup with (\d+) rows$"
POPUP_BOOTS = r"^Vorn setup: boot menu popup boots entry (\d+)$"
POPUP_BACK = r"^Vorn setup: boot menu popup back from entry (\d+)"
BOOTED = r"^vorn-target: booted as (\S+) with"

READINGS = (0, 78, 726, 436)  # information, temperature, voltages, memory
FANS = (0, 437, 726, 683)
POPUP_PANEL_SPOT = (1010, 245)  # inside the popup's band (short for a short list), where the dashboard has no text
POPUP_PANEL_COLOUR = (43, 44, 45)


def differs(before, after, box=None) -> bool:
    if box is not None:
        before, after = before.crop(box), after.crop(box)
    return ImageChops.difference(before, after).getbbox() is not None


# The frame of "Boot Menu(F8)": its left and right edges, and a point inside it. The Advanced
# frame has its even monitor panel there.
BUTTON_LEFT, BUTTON_RIGHT, BUTTON_INSIDE = (742, 650), (1007, 650), (760, 650)


def dashboard_drawn(shot) -> bool:
    rgb = shot.convert("RGB")
    left, right, inside = (rgb.getpixel(p) for p in (BUTTON_LEFT, BUTTON_RIGHT, BUTTON_INSIDE))
    return left == right and left != inside


def popup_shown(shot) -> bool:
    return shot.convert("RGB").getpixel(POPUP_PANEL_SPOT) == POPUP_PANEL_COLOUR


def show_dashboard(machine):
    mark = machine.trace.mark()
    machine.press("f7")
    return machine.wait_for_trace(DASHBOARD_SHOWN, since=mark)


def test_f7_switches_to_the_dashboard_with_live_readings_and_back(machine):
    machine.power_on()
    enter_setup(machine)
    machine.wait_for_trace(TAB_SHOWN)
    shown = show_dashboard(machine)
    assert int(shown.match.group(1)) >= 1
    first = machine.wait_for_screen(dashboard_drawn, what="the dashboard")
    first.save(machine.screenshot_path("dashboard"))
    machine.wait_for_screen(lambda shot: differs(first, shot, READINGS) or differs(first, shot, FANS),
                            what="the dashboard's readings to move")

    mark = machine.trace.mark()
    machine.press("f7")
    machine.wait_for_trace(ADVANCED_BACK, since=mark)
    back = machine.wait_for_screen(lambda shot: not dashboard_drawn(shot), what="the Advanced frame")
    back.save(machine.screenshot_path("advanced_after_dashboard"))


def test_f8_on_the_dashboard_boots_a_device_and_the_screen_comes_back(machine):
    machine.power_on()
    enter_setup(machine)
    machine.wait_for_trace(TAB_SHOWN)
    show_dashboard(machine)
    machine.wait_for_screen(dashboard_drawn, what="the dashboard")

    mark = machine.trace.mark()
    machine.press("f8")
    popup = machine.wait_for_trace(POPUP, since=mark)
    assert int(popup.match.group(1)) >= 1
    shot = machine.wait_for_screen(popup_shown, what="the boot menu popup")
    shot.save(machine.screenshot_path("boot_menu_popup"))

    mark = machine.trace.mark()
    machine.press("enter")
    machine.wait_for_trace(POPUP_BOOTS, since=mark)
    machine.wait_for_trace(BOOTED, since=mark)
    machine.wait_for_trace(POPUP_BACK, since=mark)
    back = machine.wait_for_screen(lambda shot: dashboard_drawn(shot) and not popup_shown(shot),
                                   what="the dashboard again")
    back.save(machine.screenshot_path("dashboard_after_boot"))


EDITOR_PANEL = (20, 26, 34)
PINNED_EDITOR = r"^Vorn setup: pinned items editor shown with (\d+) items$"


def test_f3_opens_the_pinned_items_editor_with_the_first_starts_defaults(machine):
    machine.power_on()
    enter_setup(machine)
    machine.wait_for_trace(TAB_SHOWN)
    mark = machine.trace.mark()
    machine.press("f3")
    shown = machine.wait_for_trace(PINNED_EDITOR, since=mark)
    assert int(shown.match.group(1)) > 0
    # The editor's panel covers the frame's page area.
    editor = machine.wait_for_screen(lambda shot: shot.convert("RGB").getpixel((300, 300)) == EDITOR_PANEL,
                                     what="the pinned items editor")
    editor.save(machine.screenshot_path("pinned_editor"))


PINNED = r"^Vorn setup: question pinned from form (\d+), (\d+) pinned$"


def test_enter_on_the_maps_question_pins_it_in_the_editor(machine):
    machine.power_on()
    enter_setup(machine)
    machine.wait_for_trace(TAB_SHOWN)
    mark = machine.trace.mark()
    machine.press("f3")
    shown = machine.wait_for_trace(PINNED_EDITOR, since=mark)
    before = int(shown.match.group(1))
    machine.wait_for_screen(lambda shot: shot.convert("RGB").getpixel((300, 300)) == EDITOR_PANEL,
                            what="the pinned items editor")
    # The map's first question has the focus: Enter pins it, unless the defaults hold it already,
    # when the next one is tried.
    pinned = None
    for _ in range(8):
        mark = machine.trace.mark()
        machine.press("ret")
        try:
            pinned = machine.wait_for_trace(PINNED, timeout=5, since=mark)
            break
        except WaitTimeout:
            machine.press("down")
    assert pinned is not None, "a question of the map was pinned"
    assert int(pinned.match.group(2)) == before + 1
    machine.screenshot("pinned_added")


DRAGGED = r"^Vorn setup: dashboard boot list dragged, Boot([0-9a-fA-F]{4}) first$"
SUMMARY = r"^Vorn setup: save summary of (\d+) changes$"
SAVED = r"^Vorn setup: settings saved, the system resets$"
BOOT_ROWS_X = 875
FIRST_ROW_Y = 390
ROW_PITCH = 38


def test_dragging_a_boot_entry_and_saving_changes_what_boots(make_machine, tmp_path):
    usb = tmp_path / "usb"
    shutil.copytree(default_esp(), usb)
    machine = make_machine(usb_dir=usb)
    machine.power_on()
    enter_setup(machine)
    machine.wait_for_trace(TAB_SHOWN)
    shown = show_dashboard(machine)
    assert int(shown.match.group(1)) >= 2, "the USB drive and the disk are both listed"
    machine.wait_for_screen(dashboard_drawn, what="the dashboard").save(machine.screenshot_path("dashboard_two"))

    mark = machine.trace.mark()
    machine.drag((BOOT_ROWS_X, FIRST_ROW_Y + ROW_PITCH), (BOOT_ROWS_X, FIRST_ROW_Y - ROW_PITCH // 2), steps=12)
    dragged = machine.wait_for_trace(DRAGGED, since=mark)
    first = "Boot" + dragged.match.group(1).upper()
    machine.screenshot("dashboard_dragged")

    mark = machine.trace.mark()
    machine.press("f10")
    machine.wait_for_trace(SUMMARY, since=mark)
    machine.press("enter")
    machine.wait_for_trace(SAVED, since=mark)
    booted = machine.wait_for_trace(BOOTED, since=mark)
    assert booted.match.group(1) == first


STORAGE_LINE = r"^Vorn setup: dashboard storage line (.*)$"
STORAGE_LABELS = ["SATA6G_1: ", "SATA6G_2: ", "SATA6G_3: ", "SATA6G_4: ", "M.2: "]
SATA_PANEL = (0, 330, 726, 436)  # the memory and storage panel's lower half


def test_sata_information_has_a_line_for_every_port_of_the_board(machine):
    machine.power_on()
    shown = enter_setup(machine)
    machine.wait_for_trace(TAB_SHOWN)
    lines, since = [], shown.index
    for _ in STORAGE_LABELS:
        line = machine.wait_for_trace(STORAGE_LINE, since=since)
        lines.append(line.match.group(1))
        since = line.index + 1
    # The emulator's processor is none of the board's platforms, so the scan names no disk on
    # them: each port says so in its own line.
    assert lines == [label + "N/A" for label in STORAGE_LABELS]
    show_dashboard(machine)
    machine.wait_for_screen(dashboard_drawn, what="the dashboard").save(machine.screenshot_path("dashboard_sata"))


TUNING_READ = r"^Vorn setup: tuning mode (\d) read$"
TUNING_PICKED = r"^Vorn setup: tuning mode (\d) picked$"
BIG_DIAL = (872, 205)


def test_a_tuning_mode_picked_on_the_dashboard_is_kept_over_f10_and_the_reset(machine):
    machine.power_on()
    enter_setup(machine)
    machine.wait_for_trace(TAB_SHOWN)
    mark = machine.trace.mark()
    show_dashboard(machine)
    before = int(machine.wait_for_trace(TUNING_READ, since=mark).match.group(1))
    machine.wait_for_screen(dashboard_drawn, what="the dashboard")

    mark = machine.trace.mark()
    machine.click(*BIG_DIAL)
    picked = int(machine.wait_for_trace(TUNING_PICKED, since=mark).match.group(1))
    assert picked != before
    machine.screenshot("dashboard_tuning_picked")

    mark = machine.trace.mark()
    machine.press("f10")
    machine.wait_for_trace(SUMMARY, since=mark)
    machine.wait_for_screen(dialog_shown, what="the save summary").save(machine.screenshot_path("tuning_summary"))
    machine.press("enter")
    saved = machine.wait_for_trace(SAVED, since=mark)

    # After the reset the dashboard reads the mode that was saved.
    wait = machine.wait_for_trace(POST_WAIT, since=saved.index)
    enter_setup(machine, since=wait.index)
    tab = machine.wait_for_trace(TAB_SHOWN, since=wait.index)
    mark = machine.trace.mark()
    show_dashboard(machine)
    again = machine.wait_for_trace(TUNING_READ, since=max(mark, tab.index))
    assert int(again.match.group(1)) == picked
    machine.wait_for_screen(dashboard_drawn, what="the dashboard after the reset").save(
        machine.screenshot_path("dashboard_tuning_after_reset"))
