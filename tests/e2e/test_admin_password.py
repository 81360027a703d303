"""The passwords through setup's own dialog: the administrator's set on the main form and saved
(the stored field exactly as the engine encodes it), asked for at the next entry into setup, and
cleared again with the current one; the user's set the same way and asked for at POST."""

from conftest import (POST_WAIT, SETUP_SHOWN, dialog_shown, latest_tab, region_differs,
                      settled)
from test_passwords import encoded_field
from vornvm.variables import ENGINE_VARIABLE

FIELD_BYTES = 40  # twenty characters; the user password first, then the administrator's
ASKED = r"^Vorn setup: setup password asked for$"
ACCEPTED = r"^Vorn setup: setup password accepted, access level (\d)$"
SUMMARY = r"^Vorn setup: save summary of (\d+) changes$"
SAVED = r"^Vorn setup: settings saved, the system resets$"

ADMIN_ROW = (126, 368)
USER_ROW = (126, 404)
PASSWORD_OK = (549, 544)
NEW_FIELD, CONFIRM_FIELD = (610, 374), (610, 424)  # the dialog of a first password
CURRENT_FIELD = (610, 324)  # the dialog that asks for the current one first
PASSWORD = "Admin7"
USER_PASSWORD = "User5"
BOOTED = r"^vorn-target: booted as (\S+)"


def password_fields(machine) -> tuple[bytes, bytes]:
    """The user's and the administrator's stored fields, read once the machine is off."""
    machine.power_off()
    stored = machine.nvram.get("ZOLWVKSetup", ENGINE_VARIABLE)
    return stored[:FIELD_BYTES], stored[FIELD_BYTES:2 * FIELD_BYTES]


def type_into(machine, field, text):
    before = machine.screenshot()
    machine.click(*field)
    machine.type_text(text)
    x, y = field
    machine.wait_for_screen(lambda shot: region_differs(before, shot, (x - 130, y - 12, x + 130, y + 12)),
                            what="the typed field")


def open_password_dialog(machine, row=ADMIN_ROW):
    before = settled(machine)
    machine.click(*row)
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
    assert password_fields(machine) == (bytes(FIELD_BYTES), encoded_field(PASSWORD)), "the administrator's field alone"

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
    assert password_fields(machine) == (bytes(FIELD_BYTES), bytes(FIELD_BYTES)), "the administrator password is cleared"


def test_a_user_password_set_in_its_dialog_is_asked_for_at_post(machine):
    machine.power_on()
    wait = machine.wait_for_trace(POST_WAIT)
    machine.press("del")
    machine.wait_for_trace(SETUP_SHOWN, since=wait.index)
    latest_tab(machine, wait.index)
    settled(machine)
    machine.screenshot("main_tab")
    open_password_dialog(machine, USER_ROW)
    machine.screenshot("user_password_new")
    type_into(machine, NEW_FIELD, USER_PASSWORD)
    type_into(machine, CONFIRM_FIELD, USER_PASSWORD)
    machine.click(*PASSWORD_OK)
    machine.wait_for_screen(lambda shot: not dialog_shown(shot), what="the dialog to close")

    # Saved, the machine resets, and POST asks for it before anything boots; the right one lets
    # the boot go on.
    mark = machine.trace.mark()
    machine.press("f10")
    summary = machine.wait_for_trace(SUMMARY, since=mark)
    machine.wait_for_screen(dialog_shown, what="the save summary")
    machine.press("enter")
    saved = machine.wait_for_trace(SAVED, since=summary.index)
    asked = machine.wait_for_trace(ASKED, since=saved.index, timeout=180)
    machine.type_text(USER_PASSWORD.lower())
    machine.press("ret")
    machine.wait_for_trace(ACCEPTED, since=asked.index)
    machine.wait_for_trace(BOOTED, since=asked.index)
    assert password_fields(machine) == (encoded_field(USER_PASSWORD), bytes(FIELD_BYTES)), "the user's field alone"
