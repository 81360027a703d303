"""The graphical setup: DEL at POST opens it in the 1024-wide mode on the board's start form."""

ENTERING_SETUP = r"^Vorn setup: entering setup$"
FORM_SHOWN = r"^Vorn setup: (?:tab of )?form (\d+) shown with (\d+) rows$"
SETUP_SHOWN = r"^Vorn setup: graphical setup shown$"
WAIT = r"^Vorn setup: POST wait (\d+)\.(\d) s$"
START_FORM = 10004  # the Advanced mode's first form when the boot flow names none
LIST_WIDTH, LIST_HEIGHT = 837, 466  # where an engine page's rows stand


def shows_rows(shot):
    """Text in the rows' area, and the POST prompt at the bottom gone."""
    image = shot.convert("L")
    pixels = image.load()
    lit = sum(1 for y in range(0, LIST_HEIGHT, 2) for x in range(0, LIST_WIDTH, 2) if pixels[x, y] > 100)
    prompt = sum(1 for y in range(685, 710) for x in range(300, 720, 2) if pixels[x, y] > 100)
    return lit > 200 and prompt == 0


def test_delete_at_post_shows_the_boards_start_form(machine):
    machine.power_on()
    wait = machine.wait_for_trace(WAIT)
    machine.press("del")
    entering = machine.wait_for_trace(ENTERING_SETUP, since=wait.index)
    shown = machine.wait_for_trace(FORM_SHOWN, since=entering.index)
    assert int(shown.match.group(1)) == START_FORM
    assert int(shown.match.group(2)) > 0
    machine.wait_for_trace(SETUP_SHOWN, since=shown.index)
    shot = machine.wait_for_screen(shows_rows, what="the start form's rows")
    machine.screenshot("setup_first_page")
    assert shot.size == (1024, 768)


def test_setup_opens_when_no_boot_option_boots(make_machine, tmp_path):
    empty = tmp_path / "esp"
    empty.mkdir()
    machine = make_machine(esp_dir=empty)
    machine.power_on()
    failed = machine.wait_for_trace(r"^Vorn setup: no boot option could be booted$", timeout=120)
    entering = machine.wait_for_trace(ENTERING_SETUP, since=failed.index)
    machine.wait_for_trace(SETUP_SHOWN, since=entering.index)
