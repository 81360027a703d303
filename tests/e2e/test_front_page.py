"""The front page, reached from setup's top page by Escape: its five panels lead into setup again,
to the boot-order page (whose dragged order becomes BootOrder), to the boot-device menu, to the
shell and on to the boot; the panels' own order is dragged and kept over a restart; and the front
page reads its texts in the language setup was entered with: one chosen and not kept goes when
setup is left for it."""

import shutil
import uuid

import vornvm
from vornvm import disks

from conftest import (BOOTED, POST_WAIT, SETUP_SHOWN, TAB_SHOWN, dialog_shown, enter_setup, readme_image,
                      region_differs, settled)

FRONT_SHOWN = r"^Vorn setup: front page shown, panels in order ([\d ]+)$"
BOOT_ORDER_SHOWN = r"^Vorn setup: boot order page shown with (\d+) options$"
BOOT_MENU_SHOWN = r"^Vorn setup: boot device menu shown with (\d+) entries$"
BOOT_ORDER_DRAGGED = r"^Vorn setup: boot order dragged to (.+)$"
PANELS_DRAGGED = r"^Vorn setup: front page panels in order ([\d ]+)$"
STARTED_BY_PATH = r"^vorn-target: booted as no boot option with \d+ bytes of load options$"
SUMMARY = r"^Vorn setup: save summary of (\d+) changes$"
GLOBAL_VARIABLE = uuid.UUID("8BE4DF61-93CA-11D2-AA0D-00E098032B8C")
LAYOUT_GUID = uuid.UUID("4DB88A62-6721-47A0-9082-280B00323594")
WHOLE = (0, 0, 1024, 768)
TITLE = (60, 50, 400, 110)
PANEL_CENTRES = [(197, 176), (392, 176), (587, 176), (782, 176), (910, 176)]
FIRST_PANEL = (130, 176)  # inside the first panel also while the strip is scrolled to its end
BOOT_LIST_ROW = (620, 150)  # the first row of the boot-order page's list
ROW_PITCH = 40


def shown(machine, pattern, since, name=None):
    """Waits for a page's trace line after `since`, for the box that led there to go and for the
    screen to settle; keeps a shot."""
    line = machine.wait_for_trace(pattern, since=since)
    machine.wait_for_screen(lambda shot: not dialog_shown(shot), what="the page without the box")
    shot = settled(machine, box=WHOLE)
    if name:
        shot.save(machine.screenshot_path(name))
    return line, shot


def leave_for_front_page(machine, name=None):
    """Escape on setup's top page, Ok in "exit without saving": the front page."""
    mark = machine.trace.mark()
    machine.press("esc")
    machine.wait_for_screen(dialog_shown, what="the exit question")
    machine.press("ret")
    return shown(machine, FRONT_SHOWN, mark, name)


def open_panel(machine, where, pattern, name=None):
    """A click on a panel of the front page."""
    mark = machine.trace.mark()
    machine.click(*where)
    return shown(machine, pattern, mark, name)


def back_to_front_page(machine):
    """Escape on the boot-order page or the boot-device menu, Ok: the front page."""
    mark = machine.trace.mark()
    machine.press("esc")
    machine.wait_for_screen(dialog_shown, what="the save question")
    machine.press("ret")
    return shown(machine, FRONT_SHOWN, mark)


def three_disks(make_machine, tmp_path):
    """A machine with two more disks beside the default one, each with a system partition that
    boots, so that BootOrder has several options to arrange. The second one holds a "shell.efi"
    too (the boot target, which says it was started and returns), since this firmware carries no
    shell of its own."""
    esp = tmp_path / "esp"
    shutil.copytree(vornvm.machine.default_esp(), esp)
    shutil.copy(vornvm.ROOT / "build/firmware/boot_target.efi", esp / "shell.efi")
    arguments = []
    for number in (1, 2):
        disk = tmp_path / f"disk{number}.img"
        disks.make_gpt_disk(disk, esp if number == 2 else vornvm.machine.default_esp())
        arguments += ["-drive", f"if=none,id=disk{number},format=raw,file={disk}",
                      "-device", f"ide-hd,drive=disk{number},bus=ide.{number}"]
    return make_machine(extra_args=arguments)


def test_the_front_page_and_each_of_its_panels(make_machine, tmp_path):
    machine = three_disks(make_machine, tmp_path)
    machine.power_on()
    enter_setup(machine)
    settled(machine)
    line, front = leave_for_front_page(machine, "front_page")
    readme_image(front, "front_page")
    assert line.match.group(1) == "5 6 7 8 9"

    # The panels' order: "Continue" dragged before "Enter Setup".
    mark = machine.trace.mark()
    machine.drag(PANEL_CENTRES[1], (PANEL_CENTRES[0][0] - 60, PANEL_CENTRES[0][1]), steps=12)
    assert machine.wait_for_trace(PANELS_DRAGGED, since=mark).match.group(1) == "6 5 7 8 9"
    settled(machine, box=WHOLE).save(machine.screenshot_path("front_page_dragged"))

    # "Enter Setup", now second: the tabs again; a save there keeps the panels' order, and the
    # next start's front page has it.
    mark = machine.trace.mark()
    machine.click(*PANEL_CENTRES[1])
    machine.wait_for_trace(TAB_SHOWN, since=mark)
    settled(machine)
    machine.press("f10")
    machine.wait_for_trace(SUMMARY, since=mark)
    machine.wait_for_screen(dialog_shown, what="the save summary")
    machine.press("ret")
    post = machine.wait_for_trace(POST_WAIT, since=mark)
    enter_setup(machine, since=post.index)
    settled(machine)
    line, _ = leave_for_front_page(machine)
    assert line.match.group(1) == "6 5 7 8 9", "kept in FPLayoutOrder"

    # "Boot Order": the options of BootOrder; a row dragged below the next one is the new order,
    # which Ok in "save and exit" writes.
    line, _ = open_panel(machine, PANEL_CENTRES[3], BOOT_ORDER_SHOWN, "front_page_boot_order")
    count = int(line.match.group(1))
    assert count >= 3, "an option for each disk"
    mark = machine.trace.mark()
    x, y = BOOT_LIST_ROW
    machine.drag((x, y), (x, y + ROW_PITCH + ROW_PITCH // 2), steps=12)
    dragged = machine.wait_for_trace(BOOT_ORDER_DRAGGED, since=mark).match.group(1).split()
    assert len(dragged) == count and len(set(dragged)) == count
    back_to_front_page(machine)

    # "Boot Menu": the boot-now entries; Escape and Ok lead back.
    line, _ = open_panel(machine, PANEL_CENTRES[4], BOOT_MENU_SHOWN, "front_page_boot_menu")
    assert int(line.match.group(1)) == count
    back_to_front_page(machine)

    # "UEFI Shell": a "shell.efi" is started; when it returns the front page is back as it was.
    before = settled(machine, box=WHOLE)
    mark = machine.trace.mark()
    machine.click(*PANEL_CENTRES[2])
    machine.wait_for_trace(STARTED_BY_PATH, since=mark)
    after = settled(machine, box=WHOLE)
    assert not region_differs(before, after, TITLE)

    # "Continue", now first, boots the default disk; the dragged order is the boot order.
    mark = machine.trace.mark()
    machine.click(*FIRST_PANEL)
    machine.wait_for_trace(BOOTED, since=mark)
    machine.power_off()
    order = machine.nvram.get("BootOrder", GLOBAL_VARIABLE)
    numbers = [f"{int.from_bytes(order[i:i + 2], 'little'):04X}" for i in range(0, len(order), 2)]
    assert numbers == dragged
    layout = machine.nvram.get("FPLayoutOrder", LAYOUT_GUID)
    assert list(layout) == [6, 0, 5, 0, 7, 0, 8, 0, 9, 0]


def test_a_language_chosen_and_left_without_saving_is_not_the_front_pages(machine):
    from test_languages import TAB_BAR, choose_language

    machine.power_on()
    enter_setup(machine)
    settled(machine)
    _, english = leave_for_front_page(machine, "front_page_english")

    # Russian chosen in setup, then left without saving: the front page is English again.
    mark = machine.trace.mark()
    machine.click(*PANEL_CENTRES[0])
    machine.wait_for_trace(TAB_SHOWN, since=mark)
    english_tabs = settled(machine)
    russian = choose_language(machine, "ru-RU")
    _, back = leave_for_front_page(machine, "front_page_after_russian")
    assert not region_differs(english, back, TITLE)
    # Setup entered again from there is English too: its pages were read again.
    mark = machine.trace.mark()
    machine.click(*PANEL_CENTRES[0])
    machine.wait_for_trace(TAB_SHOWN, since=mark)
    again = settled(machine, box=WHOLE)
    assert region_differs(russian, again, TAB_BAR), "the tabs are no longer Russian"
    assert not region_differs(english_tabs, again, TAB_BAR)
