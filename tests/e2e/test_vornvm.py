"""The machine's own tools, without a machine: the flash variable store and the disk images."""

import os
import struct
import subprocess
import uuid

import pytest

from vornvm import GLOBAL_VARIABLE, NON_VOLATILE, BOOTSERVICE_ACCESS, NvramError, VariableImage
from vornvm.machine import FIRMWARE_VARS
from vornvm import disks

VENDOR = uuid.UUID("5a0e0001-0000-4000-8000-000000000001")
STATE_AT = 2  # a record's state byte follows its start id


@pytest.fixture
def image():
    return VariableImage(FIRMWARE_VARS.read_bytes())


def reloaded(image):
    return VariableImage(image.image)


def test_written_variables_read_back_after_reload_and_updates_retire_the_old_record(image):
    image.set("Setup", VENDOR, bytes(range(200)) * 2)
    image.set("Lang", GLOBAL_VARIABLE, b"fr\0", NON_VOLATILE | BOOTSERVICE_ACCESS)
    image.set("Setup", VENDOR, b"\x01\x02\x03")  # an odd size: the next record is aligned
    image.set("Odd", VENDOR, b"x")
    image = reloaded(image)

    assert image.get("Setup", VENDOR) == b"\x01\x02\x03"
    assert image.find("Lang").attributes == NON_VOLATILE | BOOTSERVICE_ACCESS
    assert image.get("Odd", VENDOR) == b"x"
    assert image.get("Setup") is None  # the name alone is not enough: the GUID is part of it
    assert [record.name for record in image.records()] == ["Setup", "Lang", "Setup", "Odd"]
    assert [variable.name for variable in image.variables()] == ["Lang", "Setup", "Odd"]

    assert image.delete("Odd", VENDOR) and not image.delete("Odd", VENDOR)
    assert reloaded(image).get("Odd", VENDOR) is None


def test_a_record_caught_in_delete_transition_counts_until_its_new_copy_is_complete(image):
    image.set("Boot0001", GLOBAL_VARIABLE, b"old")
    raw = bytearray(image.image)
    raw[image.find("Boot0001").offset + STATE_AT] &= 0xFE  # the firmware's first step of an update
    image = VariableImage(raw)
    assert image.get("Boot0001") == b"old"

    old_state_at = image.find("Boot0001").offset + STATE_AT
    image.set("Boot0001", GLOBAL_VARIABLE, b"new")
    assert reloaded(image).get("Boot0001") == b"new"

    raw = bytearray(image.image)
    raw[old_state_at] = 0x3E  # power lost after the new copy was written, before the old one retired
    assert VariableImage(raw).get("Boot0001") == b"new"


# Offsets in the firmware's own image: the volume header, then the store header at 72.
@pytest.mark.parametrize("offset, damage, complaint", [
    (40, b"XXXX", "variable volume"),  # volume signature
    (72, bytes(16), "unknown variable store"),  # store signature
    (88, struct.pack("<I", 1 << 30), "runs past its volume"),  # store size
    (92, b"\0", "not formatted"),  # store format
])
def test_damaged_headers_are_refused(offset, damage, complaint):
    raw = bytearray(FIRMWARE_VARS.read_bytes())
    raw[offset:offset + len(damage)] = damage
    with pytest.raises(NvramError, match=complaint):
        VariableImage(raw)


def test_a_record_that_runs_past_the_store_is_refused_and_a_full_store_takes_nothing(image):
    image.set("Big", VENDOR, bytes(100))
    raw = bytearray(image.image)
    data_size_at = image.find("Big", VENDOR).offset + 2 + 1 + 1 + 4 + 8 + 16 + 4 + 4
    raw[data_size_at:data_size_at + 4] = struct.pack("<I", 1 << 24)
    with pytest.raises(NvramError, match="runs past the store"):
        VariableImage(raw).records()

    with pytest.raises(NvramError, match="no room"):
        image.set("Huge", VENDOR, bytes(len(image.image)))
    assert reloaded(image).get("Huge", VENDOR) is None


def test_disks_hold_the_folders_they_were_made_from(tmp_path):
    source = tmp_path / "files"
    (source / "EFI" / "BOOT").mkdir(parents=True)
    (source / "EFI" / "BOOT" / "BOOTX64.EFI").write_bytes(b"MZ" + bytes(5000))
    (source / "update.cap").write_bytes(os.urandom(3000))

    disk = tmp_path / "disk.img"
    disks.make_gpt_disk(disk, source)
    table = subprocess.run(["sgdisk", "--print", str(disk)], capture_output=True, text=True, check=True).stdout
    assert "EF00" in table
    offset = disks.ESP_FIRST_SECTOR * disks.SECTOR
    copied = tmp_path / "copied.efi"
    subprocess.run(["mcopy", "-i", f"{disk}@@{offset}", "::/EFI/BOOT/BOOTX64.EFI", str(copied)], check=True)
    assert copied.read_bytes() == (source / "EFI" / "BOOT" / "BOOTX64.EFI").read_bytes()

    usb = tmp_path / "usb.img"
    disks.make_usb_drive(usb, source)
    copied = tmp_path / "copied.cap"
    subprocess.run(["mcopy", "-i", str(usb), "::/update.cap", str(copied)], check=True)
    assert copied.read_bytes() == (source / "update.cap").read_bytes()
