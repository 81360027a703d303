"""The POST screen and the hand-over: the board hands the boot to the setup driver, which shows the
POST screen, waits for a setup key for the board's time-out and then boots the first option (the
boot target on the default disk)."""

import uuid

import pytest

from vornvm import GLOBAL_VARIABLE

HANDED_OVER = r"^vorn-board: post services present$"
QUIET_BOOT = r"^Vorn setup: POST screen: quiet-boot logo$"
WAIT = r"^Vorn setup: POST wait (\d+)\.(\d) s$"
BOOTING = r"^Vorn setup: booting Boot([0-9a-f]{4})$"
BOOTED = r"^vorn-target: booted as (\S+)"
ENTERING_SETUP = r"^Vorn setup: entering setup$"
# Entering setup shows the graphical setup.
SETUP_SHOWN = r"^Vorn setup: graphical setup shown$"
BOARD_TIMEOUT_SECONDS = 3  # board/board_settings.h
TIMEOUT_GUID = uuid.UUID("BC31ACEF-5CF3-49D2-AC8A-7E0001AD29C6")
WAIT_WITHOUT_LIMIT = (0xFFFF).to_bytes(2, "little")
WAITING_WITHOUT_LIMIT = r"^Vorn setup: POST wait without limit$"
# The board prints this variable's text as another driver's POST message (board/board_settings.h).
POST_MESSAGE_GUID = uuid.UUID("2B7E4C19-5D3A-4F86-A10C-6E9328D74B15")
POST_MESSAGE = "Board check: 4 fans and 2 sensors answer"
MESSAGE_PRINTED = r"^vorn-board: post message printed ok$"
# The text POST screen: 100 x 31 cells of 8 x 19 pixels from the top-left corner.
COLUMNS, ROWS, CELL_WIDTH, CELL_HEIGHT = 100, 31, 8, 19
# The prompt's grey, in a band of one text line that ends this many pixels above the bottom edge.
PROMPT_GREY = (0x98, 0x98, 0x98)
PROMPT_ABOVE_BOTTOM = 60
TEXT_LINE_HEIGHT = 19


def has_logo_and_prompt(shot):
    """The quiet-boot screen: something drawn in the middle (the logo), the prompt's grey text in
    its band at the bottom, and black between them."""
    image = shot.convert("RGB")
    width, height = image.size
    middle = image.crop((width // 4, height // 4, 3 * width // 4, height // 2))
    band = image.crop((0, height - PROMPT_ABOVE_BOTTOM - TEXT_LINE_HEIGHT, width, height - PROMPT_ABOVE_BOTTOM))
    grey = sum(1 for pixel in band.getdata() if pixel == PROMPT_GREY)
    return middle.getextrema() != ((0, 0), (0, 0), (0, 0)) and grey > 100


def lit_cells(image, row, columns):
    """Which of the row's first cells hold something drawn."""
    top = row * CELL_HEIGHT
    return [image.crop((c * CELL_WIDTH, top, (c + 1) * CELL_WIDTH, top + CELL_HEIGHT)).getextrema()[1] > 0
            for c in range(columns)]


def message_row(shot, text):
    """The text row that shows `text` from its first column: a cell is lit exactly where the text
    has a character, and the cells after it are blank."""
    image = shot.convert("L")
    wanted = [c != " " for c in text] + [False] * 4
    for row in range(ROWS):
        if lit_cells(image, row, len(wanted)) == wanted:
            return row
    return None


def test_power_on_shows_the_quiet_boot_screen_and_boots_when_the_time_out_ends(machine):
    machine.power_on()
    machine.wait_for_trace(QUIET_BOOT)
    wait = machine.wait_for_trace(WAIT)
    assert int(wait.match.group(1)) == BOARD_TIMEOUT_SECONDS
    shot = machine.wait_for_screen(has_logo_and_prompt, what="the logo and the setup prompt")
    shot.save(machine.paths.folder / "post.png")

    booting = machine.wait_for_trace(BOOTING, since=wait.index)
    booted = machine.wait_for_trace(BOOTED, since=booting.index)
    before = machine.trace.lines()[: booted.index]
    assert not any("entering setup" in line for line in before), "no key was pressed"


@pytest.mark.parametrize("key", ["del", "f2"])
def test_a_setup_key_at_post_opens_the_graphical_setup(machine, key):
    machine.power_on()
    wait = machine.wait_for_trace(WAIT)
    machine.press(key)
    entering = machine.wait_for_trace(ENTERING_SETUP, since=wait.index)
    machine.wait_for_trace(SETUP_SHOWN, since=entering.index)
    assert machine.trace.find(BOOTED) is None, "setup keeps the machine until it is left"


def test_the_operating_systems_request_enters_setup_without_a_key_and_is_cleared(machine):
    machine.nvram.set("OsIndications", GLOBAL_VARIABLE, (1).to_bytes(8, "little"))
    machine.power_on()
    handed = machine.wait_for_trace(HANDED_OVER)
    entering = machine.wait_for_trace(ENTERING_SETUP, since=handed.index)
    machine.wait_for_trace(SETUP_SHOWN, since=entering.index)
    machine.power_off()
    assert machine.nvram.get("OsIndications") == (0).to_bytes(8, "little")
    assert machine.nvram.get("OsIndications", uuid.uuid4()) is None


def test_tab_leaves_the_logo_for_the_text_screen_with_a_message_another_driver_posted(machine):
    machine.nvram.set("VornPostMessage", POST_MESSAGE_GUID, POST_MESSAGE.encode("utf-16-le"))
    machine.nvram.set("BootTimeout", TIMEOUT_GUID, WAIT_WITHOUT_LIMIT)
    machine.power_on()
    printed = machine.wait_for_trace(MESSAGE_PRINTED)
    machine.wait_for_trace(WAITING_WITHOUT_LIMIT, since=printed.index)
    logo = machine.wait_for_screen(has_logo_and_prompt, what="the logo and the setup prompt")
    logo.save(machine.paths.folder / "quiet-boot.png")
    assert message_row(logo, POST_MESSAGE) is None, "the message stays behind the logo"

    machine.press("tab")
    shot = machine.wait_for_screen(lambda shot: message_row(shot, POST_MESSAGE) is not None,
                                   what="the text POST screen with the board's message")
    shot.save(machine.paths.folder / "text-post-screen.png")
    assert not has_logo_and_prompt(shot), "the quiet-boot logo and its prompt are gone"
    assert not any("booting Boot" in line for line in machine.trace.lines()), "still waiting for a key"
