"""The POST screen and the hand-over: the board hands the boot to the setup driver, which shows the
POST screen, waits for a setup key for the board's time-out and then boots the first option (the
boot target on the default disk)."""

import uuid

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


def test_delete_at_post_opens_the_graphical_setup(machine):
    machine.power_on()
    wait = machine.wait_for_trace(WAIT)
    machine.press("del")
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
