"""A real operating system starts: the default disk's system partition holds Debian's systemd-boot as
the removable-media loader, with one entry for Debian's kernel and a small initramfs made here from
the host's busybox. The setup driver boots the board's option for that partition; the loader starts
the kernel, which takes over the firmware (ExitBootServices, SetVirtualAddressMap) and reaches user
space. There the init script reads the firmware's variables through efivarfs, says on the serial
console what it found and powers the machine off. Nothing of the board or the driver may run once
boot services have ended: a listener or a function left registered with the firmware makes the
kernel fault in memory it has taken back."""

from __future__ import annotations

import os
import re
import shutil
import struct
from pathlib import Path

import pytest

from conftest import needs_peers
from vornvm import GLOBAL_VARIABLE, TraceLog, disks, wait_until
from vornvm.variables import ENGINE_VARIABLE

SYSTEMD_BOOT = Path("/usr/lib/systemd/boot/efi/systemd-bootx64.efi")
KERNELS = sorted(Path("/boot").glob("vmlinuz-*"))
BUSYBOX = Path("/bin/busybox")
pytestmark = needs_peers(
    SYSTEMD_BOOT.is_file() and bool(KERNELS) and BUSYBOX.is_file(),
    "the operating system needs systemd-boot-efi, linux-image-amd64 and busybox-static")

# The driver's own variable, which holds the setup passwords: the operating system must not see it.
PASSWORD_VARIABLE = "ZOLWVKSetup"
BOOT_SERVICE_ACCESS, RUNTIME_ACCESS = 0x2, 0x4

BOOTING = r"^Vorn setup: booting Boot([0-9a-f]{4})$"
USER_SPACE = r"^vorn-os: user space$"
POWERING_OFF = r"^vorn-os: powering off$"
# What the kernel says when it faults: in firmware code it no longer maps, or anywhere else.
KERNEL_FAULTS = re.compile(r"Kernel panic|BUG: |Oops|general protection|EFI Runtime Services are disabled|"
                           r"disabled EFI Runtime Services")
OS_TIMEOUT = 300.0

INIT = """#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
insmod /modules/efivarfs.ko
mount -t efivarfs efivarfs /sys/firmware/efi/efivars
echo "vorn-os: user space"
variables=/sys/firmware/efi/efivars
for name in BootCurrent BootOrder; do
  echo "vorn-os: $name $(od -An -v -tx1 $variables/$name-{global_variable} | tr -d ' \\n')"
done
for file in $variables/*; do echo "vorn-os: variable ${{file##*/}}"; done
echo "vorn-os: powering off"
poweroff -f
"""


def make_initramfs(folder: Path, kernel: Path) -> Path:
    """busybox, the efivarfs module of the kernel's release and the init script, as a gzipped cpio."""
    root = folder / "root"
    for sub in ["bin", "proc", "sys", "dev", "modules"]:
        (root / sub).mkdir(parents=True, exist_ok=True)
    shutil.copy(BUSYBOX, root / "bin" / "busybox")
    release = kernel.name.removeprefix("vmlinuz-")
    module = next(Path(f"/lib/modules/{release}/kernel/fs").rglob("efivarfs.ko"))
    shutil.copy(module, root / "modules" / "efivarfs.ko")
    (root / "init").write_text(INIT.format(global_variable=GLOBAL_VARIABLE))
    os.chmod(root / "init", 0o755)
    return disks.make_initramfs(root, folder / "initramfs.img")


@pytest.fixture
def debian_disk(tmp_path):
    """A system partition as an installed system has it: systemd-boot as the removable-media loader,
    whose one entry starts the kernel at once."""
    esp = tmp_path / "esp"
    (esp / "EFI" / "BOOT").mkdir(parents=True)
    (esp / "loader" / "entries").mkdir(parents=True)
    shutil.copy(SYSTEMD_BOOT, esp / "EFI" / "BOOT" / "BOOTX64.EFI")
    shutil.copy(KERNELS[-1], esp / "vmlinuz")
    shutil.copy(make_initramfs(tmp_path / "initramfs", KERNELS[-1]), esp / "initramfs.img")
    (esp / "loader" / "loader.conf").write_text("timeout 0\ndefault debian.conf\n")
    (esp / "loader" / "entries" / "debian.conf").write_text(
        "title Debian\nlinux /vmlinuz\ninitrd /initramfs.img\noptions console=ttyS0 panic=-1\n")
    return esp


def reported(serial: TraceLog, name: str) -> bytes:
    found = serial.find(rf"^vorn-os: {name} ([0-9a-f]*)$")
    assert found is not None, f"the operating system did not report {name}"
    return bytes.fromhex(found.match.group(1))


def variable_value(file_bytes: bytes) -> tuple[int, bytes]:
    """efivarfs gives each variable as its u32 attributes followed by its value."""
    assert len(file_bytes) >= 4, "an efivarfs file shorter than its attributes"
    return struct.unpack_from("<I", file_bytes)[0], file_bytes[4:]


def test_debians_kernel_boots_through_systemd_boot_reads_the_variables_and_powers_off(make_machine, debian_disk):
    # A panic resets the machine; QEMU then stops instead of starting the board again.
    machine = make_machine(esp_dir=debian_disk, extra_args=["-no-reboot"])
    serial = TraceLog(machine.paths.serial)
    machine.power_on()
    booting = machine.wait_for_trace(BOOTING)
    try:
        serial.wait_for(USER_SPACE, OS_TIMEOUT, alive=machine.check_alive)
        serial.wait_for(POWERING_OFF, OS_TIMEOUT, alive=machine.check_alive)
        wait_until(lambda: not machine.running, OS_TIMEOUT, "the operating system to power the machine off")
    except Exception:
        faults = [line for line in serial.lines() if KERNEL_FAULTS.search(line)]
        pytest.fail(f"the operating system did not run to its end; the kernel said: {faults or serial.tail_text()}")
    machine.wait_until_off()

    faults = [line for line in serial.lines() if KERNEL_FAULTS.search(line)]
    assert not faults, f"the kernel faulted: {faults}"

    # The option the driver booted is the one the kernel sees as current, set for the run time.
    attributes, current = variable_value(reported(serial, "BootCurrent"))
    assert attributes & RUNTIME_ACCESS
    assert struct.unpack("<H", current)[0] == int(booting.match.group(1), 16)
    # BootOrder as the flash holds it, read through the firmware's run-time GetVariable.
    _, order = variable_value(reported(serial, "BootOrder"))
    assert order == machine.nvram.get("BootOrder", GLOBAL_VARIABLE)
    assert int(booting.match.group(1), 16) in struct.unpack(f"<{len(order) // 2}H", order)

    # The passwords' variable is in the flash for boot services only; the kernel lists every other.
    stored = machine.nvram.find(PASSWORD_VARIABLE, ENGINE_VARIABLE)
    assert stored is not None and stored.attributes & BOOT_SERVICE_ACCESS
    assert not stored.attributes & RUNTIME_ACCESS
    listed = [m.group(1) for m in (re.search(r"^vorn-os: variable (\S+)$", line) for line in serial.lines()) if m]
    assert f"BootOrder-{GLOBAL_VARIABLE}" in listed
    # Nothing under the engine's GUID, where the user defaults keep their copy of the passwords too.
    assert not [name for name in listed if name.endswith(str(ENGINE_VARIABLE))], listed
