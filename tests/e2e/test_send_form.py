"""Another program's form through the form browser: the default disk boots a test application
(build/firmware/sendform.efi) that publishes one form and calls SendForm with it. Setup shows that
form and no other, Escape and the exit question end the run, and SendForm returns to the
application, which says so in the trace. The form's live question refreshes on an event group that
the application signals every few seconds after changing the stored value: setup reads it again,
asks the application with CHANGING and shows the new value; when the run ends the application
hears FORM_CLOSE."""

import re
import shutil
from pathlib import Path

import pytest

SEND_FORM_APP = Path(__file__).resolve().parents[2] / "build" / "firmware" / "sendform.efi"
CALLING = r"^vorn-sendform: calling SendForm$"
RETURNED = r"^vorn-sendform: SendForm returned 0x([0-9A-F]+) with action (\d+)$"
SHOWN = r"^Vorn setup: (?:tab of |page of )?form (\d+)(?: of \S+)? shown with (\d+) rows$"
SETUP_SHOWN = r"^Vorn setup: graphical setup shown$"
TAB_SHOWN = r"^Vorn setup: tab of form (\d+) shown"
SIGNALLED = r"^vorn-sendform: stored value (\d), signalling the group$"
READ_AGAIN = r"^Vorn setup: question 0x7a52 read again on its group's signal$"
CHANGING = r"^vorn-sendform: callback CHANGING question 0x7A52 value (\d)$"
FORM_CLOSE = r"^vorn-sendform: callback FORM_CLOSE question 0x7A52 value \d$"
APP_FORM = 0x7A51
APP_ROWS = 4  # a subtitle, two texts and the live question


def shows_text(shot):
    """Light text in the page area."""
    image = shot.convert("L")
    pixels = image.load()
    return sum(1 for y in range(111, 577, 2) for x in range(0, 837, 2) if pixels[x, y] > 100) > 100


@pytest.fixture
def send_form_disk(tmp_path):
    if not SEND_FORM_APP.is_file():
        pytest.fail(f"the firmware build made no SendForm application at {SEND_FORM_APP}")
    esp = tmp_path / "esp"
    (esp / "EFI" / "BOOT").mkdir(parents=True)
    shutil.copy(SEND_FORM_APP, esp / "EFI" / "BOOT" / "BOOTX64.EFI")
    return esp


def test_send_form_shows_only_the_callers_form_and_returns(make_machine, send_form_disk):
    machine = make_machine(esp_dir=send_form_disk)
    machine.power_on()
    calling = machine.wait_for_trace(CALLING, timeout=180)
    shown = machine.wait_for_trace(SHOWN, since=calling.index, timeout=180)
    assert (int(shown.match.group(1)), int(shown.match.group(2))) == (APP_FORM, APP_ROWS)
    machine.wait_for_trace(SETUP_SHOWN, since=calling.index)
    machine.wait_for_screen(shows_text, what="the form's rows")
    machine.screenshot("send_form")
    forms = {int(m.group(1)) for m in (re.search(SHOWN, line) for line in machine.trace.lines()[calling.index:]) if m}
    assert forms == {APP_FORM}, "no form but the caller's"

    # The application changes the value behind setup's back and signals the group: setup reads the
    # question again, asks the application, and the row shows the value now stored.
    signalled = machine.wait_for_trace(SIGNALLED, since=shown.index, timeout=120)
    machine.wait_for_trace(READ_AGAIN, since=signalled.index, timeout=60)
    asked = machine.wait_for_trace(CHANGING, since=signalled.index, timeout=60)
    assert asked.match.group(1) == signalled.match.group(1), "the driver is handed the value read from storage"
    machine.screenshot("send_form_refreshed")

    # Escape asks whether to leave; Enter answers yes, the form closes, and SendForm returns.
    before = machine.screenshot()
    machine.press("esc")
    machine.wait_for_screen(lambda shot: shot.tobytes() != before.tobytes(), what="the exit question")
    machine.press("ret")
    returned = machine.wait_for_trace(RETURNED, since=shown.index)
    assert returned.match.group(1) == "0"
    closed = machine.wait_for_trace(FORM_CLOSE, since=shown.index)
    assert closed.index < returned.index, "the form closes before SendForm returns"
