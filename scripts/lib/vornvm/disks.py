"""Disk images for the machine, made with Debian's tools as an ordinary user.

The default disk is a GPT disk with one EFI system partition; the USB drive is a FAT file system
without a partition table, filled from a folder. An initramfs for a guest kernel is packed from a
folder too.
"""

from __future__ import annotations

import gzip
import os
import shutil
import subprocess
from pathlib import Path

SECTOR = 512
MIB = 1024 * 1024
DISK_MIB = 64
ESP_FIRST_SECTOR = 2048  # 1 MiB, the usual alignment
GPT_BACKUP_SECTORS = 33  # backup table and header at the end of the disk
ESP_TYPE = "ef00"


def _run(*command: str) -> None:
    environment = dict(os.environ, MTOOLS_SKIP_CHECK="1")
    result = subprocess.run(command, env=environment, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed:\n{result.stdout}{result.stderr}")


def _make_fat(path: Path, size: int, label: str, source: Path | None, fat_bits: int | None = None) -> None:
    """A FAT file system of `size` bytes in `path`, holding a copy of `source`'s contents."""
    path.unlink(missing_ok=True)
    command = ["mkfs.fat", "-C", "-n", label, "-i", "5a0e0001"]
    if fat_bits:
        command += ["-F", str(fat_bits), "-s", "1"]
    _run(*command, str(path), str(size // 1024))
    if source is not None and Path(source).is_dir():
        entries = sorted(str(entry) for entry in Path(source).iterdir())
        if entries:
            _run("mcopy", "-s", "-Q", "-i", str(path), *entries, "::/")


def make_gpt_disk(path: Path, esp_source: Path | None = None, size_mib: int = DISK_MIB) -> None:
    """A raw GPT disk whose only partition is an EFI system partition (FAT32), filled from a folder
    when it exists."""
    path = Path(path)
    total_sectors = size_mib * MIB // SECTOR
    last_sector = total_sectors - GPT_BACKUP_SECTORS - 1
    with open(path, "wb") as disk:
        disk.truncate(total_sectors * SECTOR)
    _run("sgdisk", "--clear", f"--new=1:{ESP_FIRST_SECTOR}:{last_sector}", f"--typecode=1:{ESP_TYPE}",
         "--change-name=1:EFI system partition", str(path))
    partition = path.with_name(path.name + ".esp")
    try:
        _make_fat(partition, (last_sector - ESP_FIRST_SECTOR + 1) * SECTOR, "VORN ESP", esp_source, fat_bits=32)
        with open(path, "r+b") as disk, open(partition, "rb") as fat:
            disk.seek(ESP_FIRST_SECTOR * SECTOR)
            shutil.copyfileobj(fat, disk)
    finally:
        partition.unlink(missing_ok=True)


def make_usb_drive(path: Path, source: Path) -> None:
    """A FAT drive holding a copy of the folder, with room to spare for what the firmware writes."""
    content = sum(f.stat().st_size for f in Path(source).rglob("*") if f.is_file())
    size = max(32 * MIB, (content * 5 // 4 + 8 * MIB + MIB - 1) // MIB * MIB)
    _make_fat(Path(path), size, "VORN USB", Path(source))


def make_initramfs(root: Path, path: Path) -> Path:
    """A gzipped cpio archive (the kernel's "newc" format) of the folder's contents."""
    listing = subprocess.run(["find", "."], cwd=root, capture_output=True, check=True).stdout
    archive = subprocess.run(["cpio", "-o", "-H", "newc", "--quiet"], cwd=root, input=listing, capture_output=True,
                             check=True).stdout
    Path(path).write_bytes(gzip.compress(archive, compresslevel=1))
    return Path(path)
