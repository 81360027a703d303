"""`scripts/run`'s machine: python3 -m vornvm [--headless] [--kvm] [--state DIR] [--usb DIR] [-- QEMU-ARGS...]"""

from __future__ import annotations

import argparse
import os
import signal
import sys
from pathlib import Path

from .machine import Machine, MachineConfig, MachineError, default_usb


def parse(arguments: list[str]) -> argparse.Namespace:
    passed_on: list[str] = []
    if "--" in arguments:
        split = arguments.index("--")
        arguments, passed_on = arguments[:split], arguments[split + 1:]
    parser = argparse.ArgumentParser(prog="scripts/run", description="Power the reference board on in QEMU.")
    parser.add_argument("--headless", action="store_true", help="no window: serve the display over VNC on loopback")
    parser.add_argument("--kvm", action="store_true", help="hardware virtualisation instead of software emulation")
    parser.add_argument("--state", type=Path, metavar="DIR", help="keep the flash and the disks here")
    parser.add_argument("--usb", type=Path, metavar="DIR", help="fill a USB drive from this folder")
    options = parser.parse_args(arguments)
    options.qemu_args = passed_on
    if options.usb is not None and not options.usb.is_dir():
        parser.error(f"--usb {options.usb}: no such folder")
    if options.kvm and not os.access("/dev/kvm", os.R_OK | os.W_OK):
        parser.error("--kvm: /dev/kvm is missing or not usable by this user")
    return options


def main(arguments: list[str]) -> int:
    options = parse(arguments)
    has_display = bool(os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"))
    # Without --usb the drive holds the firmware image the build made, so the update can be tried.
    usb = options.usb if options.usb is not None else (default_usb() if default_usb().is_dir() else None)
    config = MachineConfig(state_dir=options.state,
                           usb_dir=usb,
                           display="window" if has_display and not options.headless else "vnc",
                           kvm=options.kvm,
                           extra_args=options.qemu_args)
    machine = Machine(config)
    try:
        machine.power_on()
        # Ctrl-C in the terminal reaches QEMU too: it powers off, and this waits for it.
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        print(f"Vorn Setup: the board is on; its trace is in {machine.paths.trace}")
        if options.state is not None:
            print(f"Vorn Setup: flash and disks are kept in {machine.paths.folder}")
        if config.display == "vnc":
            print(f"Vorn Setup: display on VNC at {machine.vnc_address()}; Ctrl-C powers off")
        code = machine.wait_until_off()
    except MachineError as error:
        print(f"scripts/run: {error}", file=sys.stderr)
        return 1
    finally:
        machine.close()
    return 0 if code in (0, -signal.SIGINT) else code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
