"""The administrator password through setup's own dialog: set on the main form and saved, asked for
at the next entry into setup, and cleared again with the current one."""


from conftest import (POST_WAIT, SETUP_SHOWN, dialog_shown, latest_tab, region_differs,
                      settled)
from vornvm.variables import ENGINE_VARIABLE

FIELD_BYTES = 40  # twenty characters; the user password first, then the administrator's
ASKED = r"^Vorn setup: setup password asked for$"
ACCEPTED = r"^Vorn setup: setup password accepted, access level (\d)$"
SUMMARY = r"^Vorn setup: save summary of (\d+) changes$"
SAVED = r"^Vorn setup: settings saved, the system resets$"

ADMIN_ROW = (126, 368)
PASSWORD_OK = (549, 544)
NEW_FIELD, CONFIRM_FIELD = (610, 374), (610, 424)  # the dialog of a first password
CURRENT_FIELD = (610, 324)  # the dialog that asks for the current one first
PASSWORD = "Admin7"


def administrator_field(machine) -> bytes:
    machine.power_off()
    stored = machine.nvram.get("ZOLWVKSetup", ENGINE_VARIABLE)
    return stored[FIELD_BYTES:2 * FIELD_BYTES]


def type_into(machine, field, text):
    before = machine.screenshot()
    machine.click(*field)
    machine.type_text(text)
    x, y = field
    machine.wait_for_screen(lambda shot: region_differs(before, shot, (x - 130, y - 12, x + 130, y + 12)),
                            what="the typed field")


def open_password_dialog(machine):
    before = settled(machine)
    machine.click(*ADMIN_ROW)
    shot = machine.wait_for_screen(dialog_shown, what="the password dialog")
    settled(machine, box=(0, 229, 1024, 579))
    return before, shot


def save_and_reset(machine):
    mark = machine.trace.mark()
    machine.press("f10")
    summary = machine.wait_for_trace(SUMMARY, since=mark)
    machine.wait_for_screen(dialog_shown, what="the save summary")
    machine.press("enter")
    machine.wait_for_trace(SAVED, since=summary.index)
    machine.wait_for_trace(POST_WAIT, since=summary.index)


def test_an_administrator_password_is_set_asked_for_and_cleared(machine):
    machine.power_on()
    wait = machine.wait_for_trace(POST_WAIT)
    machine.press("del")
    machine.wait_for_trace(SETUP_SHOWN, since=wait.index)
    latest_tab(machine, wait.index)
    open_password_dialog(machine)
    machine.screenshot("password_new")
    type_into(machine, NEW_FIELD, PASSWORD)
    type_into(machine, CONFIRM_FIELD, PASSWORD)
    machine.click(*PASSWORD_OK)
    machine.wait_for_screen(lambda shot: not dialog_shown(shot), what="the dialog to close")
    save_and_reset(machine)
    assert any(administrator_field(machine)), "the administrator password is stored"

    # The next entry into setup asks for it; the right one opens setup.
    machine.power_on()
    wait = machine.wait_for_trace(POST_WAIT)
    machine.press("del")
    asked = machine.wait_for_trace(ASKED, since=wait.index)
    machine.type_text(PASSWORD.lower())
    machine.press("ret")
    machine.wait_for_trace(ACCEPTED, since=asked.index)
    machine.wait_for_trace(SETUP_SHOWN, since=asked.index)
    latest_tab(machine, wait.index)

    # The current password and no new one clear it, after a warning.
    open_password_dialog(machine)
    machine.screenshot("password_current")
    type_into(machine, CURRENT_FIELD, PASSWORD)
    machine.click(*PASSWORD_OK)
    machine.wait_for_screen(lambda shot: dialog_shown(shot), what="the warning")
    machine.press("enter")
    machine.wait_for_screen(lambda shot: not dialog_shown(shot), what="the warning to close")
    save_and_reset(machine)
    assert not any(administrator_field(machine)), "the administrator password is cleared"
