"""Fixtures for the end-to-end tests: reference boards in QEMU, started through `vornvm`.

    def test_something(machine):
        machine.nvram.set("PlatformLang", GLOBAL_VARIABLE, b"fr\\0")   # before power-on
        machine.power_on()
        machine.wait_for_trace(r"some line")
        machine.press("f2")
        machine.wait_for_screen(lambda shot: ..., what="the setup screen")
        machine.power_off()
        assert machine.nvram.get("Setup", SETUP_GUID)[0] == 1           # after power-off

Each machine keeps its state folder (flash, disks, trace, serial log, screenshots) under the test's
temporary folder; when a test fails, a last screenshot `failure.png` is saved there and the folder
is named in the report.
"""

from __future__ import annotations

import os
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts" / "lib"))

import vornvm  # noqa: E402


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if not report.failed:
        return
    item.vorn_failed = True
    for machine in getattr(item, "vorn_machines", []):
        report.sections.append((f"machine in {machine.paths.folder}", machine.trace.tail_text()))


@pytest.fixture
def make_machine(request, tmp_path):
    """Makes machines that are off; takes MachineConfig's settings (usb_dir, extra_args ...)."""
    machines: list[vornvm.Machine] = []
    request.node.vorn_machines = machines

    def make(**settings) -> vornvm.Machine:
        config = vornvm.MachineConfig(**settings)
        if not config.firmware.is_file():
            pytest.fail(f"the firmware build made no board image at {config.firmware}")
        if config.state_dir is None:
            config.state_dir = tmp_path / f"machine{len(machines)}"
        machine = vornvm.Machine(config)
        machines.append(machine)
        return machine

    yield make

    failed = getattr(request.node, "vorn_failed", False)
    for machine in machines:
        if failed and machine.running:
            try:
                machine.screenshot("failure")
            except Exception:  # the machine may be what broke
                pass
        machine.close()


@pytest.fixture
def machine(make_machine) -> vornvm.Machine:
    """One machine with a fresh flash and disk, off until the test powers it on."""
    return make_machine()


# ---- The graphical setup: helpers the setup tests share --------------------------------------------
# Tests import these (`from conftest import enter_setup, ...`); each waits for a condition.

from vornvm.variables import SETUP_VARIABLE  # noqa: E402,F401  (the setup tests import it from here)
POST_WAIT = r"^Vorn setup: POST wait (\d+)\.(\d) s$"
SETUP_SHOWN = r"^Vorn setup: graphical setup shown$"
TAB_SHOWN = r"^Vorn setup: tab of form (\d+) shown with (\d+) rows$"
BOOTED = r"^vorn-target: booted as (\S+) with (\d+) bytes of load options$"

PAGE_AREA = (0, 111, 837, 577)  # the Advanced frame's page lists
DIALOG_PANEL_COLOUR = (0x2B, 0x2C, 0x2D)
DIALOG_PANEL_PROBE = (100, 300)  # on every dialog's panel band (all begin at 216 or 229), beside its body


def region_differs(before, after, box) -> bool:
    from PIL import ImageChops

    return ImageChops.difference(before.crop(box), after.crop(box)).getbbox() is not None


def dialog_shown(shot) -> bool:
    return shot.getpixel(DIALOG_PANEL_PROBE)[:3] == DIALOG_PANEL_COLOUR


def near_panel(pixel) -> bool:
    return all(abs(a - b) <= 6 for a, b in zip(pixel[:3], DIALOG_PANEL_COLOUR))


def lone_button_box(shot) -> bool:
    """A message box of one button: down the column of its (focused, cyan) Ok button to that
    button's row, which has only panel where a second button's left edge would be. The buttons
    follow the text, so their row moves with it."""
    image = shot.convert("RGB")
    for y in range(DIALOG_PANEL_PROBE[1], 640):
        red, green, blue = image.getpixel((545, y))
        if red < 100 and green > 180 and blue > 180:
            return near_panel(image.getpixel((663, y + 10)))
    return False


def settled(machine, box=PAGE_AREA, still_shots=3):
    """The screen once `box` has stayed the same over several screenshots (a slide has ended)."""
    history = []

    def still(shot):
        history.append(shot.crop(box))
        del history[:-still_shots]
        return len(history) == still_shots and all(
            not region_differs(history[0], later, (0, 0, *history[0].size)) for later in history[1:])

    return machine.wait_for_screen(still, what="the screen to settle")


def text_lines(shot, box, threshold=0xA0) -> int:
    """How many separate bands of light (text) pixel rows `box` holds."""
    region = shot.crop(box).convert("L")
    width, height = region.size
    pixels = region.load()
    lines, inside = 0, False
    for y in range(height):
        lit = any(pixels[x, y] >= threshold for x in range(width))
        if lit and not inside:
            lines += 1
        inside = lit
    return lines


def press_until_changed(machine, key, box, what):
    """Presses `key` and waits for its effect inside `box` before the next key is sent."""
    before = machine.screenshot()
    machine.press(key)
    return machine.wait_for_screen(lambda shot: region_differs(before, shot, box), what=what)


def enter_setup(machine, since: int = 0):
    """Waits for POST after trace line `since`, presses DEL and waits for the graphical setup;
    returns the POST line, after which the setup's own lines (its first tab ...) follow."""
    wait = machine.wait_for_trace(POST_WAIT, since=since)
    machine.press("del")
    machine.wait_for_trace(SETUP_SHOWN, since=wait.index)
    return wait


def latest_tab(machine, since: int = 0):
    """The last tab shown after trace line `since` (waits for one)."""
    tab = machine.wait_for_trace(TAB_SHOWN, since=since)
    while (newer := machine.trace.find(TAB_SHOWN, since=tab.index + 1)) is not None:
        tab = newer
    return tab


def show_tab(machine, form: int, since: int = 0, key: str = "right"):
    """Moves the tab bar with `key` until the tab of `form` is shown, and lets it settle."""
    tab = latest_tab(machine, since)
    while int(tab.match.group(1)) != form:
        machine.press(key)
        tab = machine.wait_for_trace(TAB_SHOWN, since=tab.index + 1)
    settled(machine)
    return tab


def readme_image(shot, name: str) -> None:
    """Keeps a screenshot for the README when VORN_README_IMAGES names a folder (scripts/readme-images)."""
    import os

    folder = os.environ.get("VORN_README_IMAGES")
    if folder:
        Path(folder).mkdir(parents=True, exist_ok=True)
        shot.save(Path(folder) / f"{name}.png")


def read_usb_file(image, name):
    """A file from the root of the USB drive's FAT image (a drive without partitions), by mtools."""
    import subprocess

    return subprocess.run(["mcopy", "-n", "-i", str(image), f"::{name}", "-"], check=True,
                          capture_output=True).stdout


def needs_peers(available: bool, reason: str):
    """The mark of tests whose outside peers (servers, tools, root for a network namespace) must be
    there. scripts/test installs every peer, so a missing one fails the tests with the reason: a
    run never passes by leaving them out."""
    return pytest.mark.peers(available=available, reason=reason)


def pytest_configure(config):
    config.addinivalue_line("markers", "peers(available, reason): the outside peers a test needs")


@pytest.fixture(autouse=True)
def peers_present(request):
    for mark in request.node.iter_markers("peers"):
        if not mark.kwargs["available"]:
            pytest.fail(f"a peer these tests need is missing: {mark.kwargs['reason']}")
