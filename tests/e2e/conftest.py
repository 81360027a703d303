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
            pytest.skip(f"the firmware build made no board image at {config.firmware}")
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
