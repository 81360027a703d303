"""The whole internet update through the network page, against the real peers of test_net_update:
DHCP or fixed addresses, the update index, the offer, the download with its moving bar, the copy
on the USB drive, the image's check and the flash, after which the machine resets and the board
runs the new version. The machines enforce Secure Boot with keys made for the run, so the image's
flash driver starts only when it is signed with the enrolled db key; an unsigned driver, or one
signed with a key enrolled nowhere, is refused with its message and nothing is written, with
Secure Boot on or off."""

from __future__ import annotations

import random
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import lone_button_box, needs_peers, region_differs, settled
from test_net_update import (FETCH_TIMEOUT, FTM_GUID, GROUP, INTERNET_MARKED, INTERNET_TILE, LEFT_CHOICE, PAGE_SHOWN,
                             UPDATE_GUID, UTILITY_SHOWN, nic_arguments, usb_files)
from test_net_update import peers  # noqa: F401 (the fixture)
from test_net_update import pytestmark as peers_needed
from vornvm import SecureBootKeys
from vornvm.waiting import scaled, wait_until
from vornvm.variables import FLASH_PART as FLASH_PART_GUID

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
import make_cap  # noqa: E402

pytestmark = [peers_needed, needs_peers(all(shutil.which(tool) for tool in ("openssl", "sbsign")),
                                        "the signing keys need openssl and sbsign")]

FLASH_DRIVER = ROOT / "build/firmware/flash_driver.efi"
MODEL = "TARNE B100Q-L"

IMAGE_NAME = "TARNE4107.CAP"
ARCHIVE = "pub/VORN/mb/rom/TARNE4107.zip"
BOARD_INDEX = "pub/VORN/mb/idx/AM4/private/TARNE-B100Q-L.idx"
# The rest of the firmware: random, so that it does not compress away and the transfer lasts long
# enough to see the bar move.
FILLER = 12 * 1024 * 1024
SMALL_FILLER = 256 * 1024

RUNNING = r"^vorn-board: firmware (.+) version (\d+) date (\S+)$"
DOWNLOADED = r"^Vorn setup: downloaded (\d+) bytes$"
REFUSED = r"^Downloaded image refused: (.+)$"
NOT_STARTED = r"^Downloaded image's flash driver not started: (.+)$"
WRITTEN = r"^Vorn setup: downloaded firmware image written$"
IDENTIFIED = r"^Vorn setup: firmware image of (.+), version (\d+)$"

# The dialogs' panel, 0xFF2B2C2D, across the screen (design rows 229-579).
PANEL = (0x2B, 0x2C, 0x2D)
PANEL_ROW = 300

# The network page's controls, on the 1024 x 768 screen (its groups sit at 256, 229).
DHCP_TILE = (256 + 64 + 42, 229 + 118 + 10 + 42)
FIXED_IP_TILE = (256 + 362 + 42, 229 + 118 + 10 + 42)
GROUP_OK = (256 + 380 + 65, 229 + 300 + 17)  # of the PPPoE and fixed-IP groups
OFFER_OK = (256 + 240 + 65, 229 + 300 + 17)
GROUP_AREA = (256, 229, 768, 569)
DIALOG_AREA = (0, 229, 1024, 579)  # the message boxes' band


def octet_field(row: int, column: int) -> tuple[int, int]:
    return 256 + 300 + 50 * column + 20, 229 + 84 + 40 * row + 15


@pytest.fixture(scope="module")
def keys(tmp_path_factory):
    return SecureBootKeys(tmp_path_factory.mktemp("keys"))


def capsule(tmp_path: Path, keys: SecureBootKeys, signer: str | None, filler: int = FILLER) -> bytes:
    """A firmware image of version 41 07 whose flash driver is signed by `signer` (None: unsigned)."""
    driver = FLASH_DRIVER if signer is None else keys.sign(FLASH_DRIVER, tmp_path / f"flash-{signer}.efi", signer)
    return make_cap.capsule(driver.read_bytes(), MODEL, "41", "07", "12/01/2026", random.randbytes(filler))


def serve(peers, tmp_path: Path, image: bytes) -> None:
    """Puts `image` on the update server in its archive and names it in the board's index."""
    www = tmp_path / "www"
    work = tmp_path / "serve"
    work.mkdir(exist_ok=True)
    (work / IMAGE_NAME).write_bytes(image)
    archive = www / ARCHIVE
    archive.unlink(missing_ok=True)
    subprocess.run(["zip", "-q", "-1", str(archive), IMAGE_NAME], cwd=work, check=True)
    (www / BOARD_INDEX).write_bytes(
        b"<version>\t4107\r\n<release-date>\t12/01/2026\r\n<path>\t\\pub\\VORN\\mb\\rom\\TARNE4107.zip\r\n")


def panel_shown(shot):
    image = shot.convert("RGB")
    row = [image.getpixel((x, PANEL_ROW)) for x in range(0, image.size[0], 16)]
    return sum(1 for p in row if all(abs(a - b) <= 6 for a, b in zip(p, PANEL))) > len(row) // 2


def open_network_page(make_machine, peers, tmp_path, secure_boot, server_b=False):
    """Powers on into the update utility with a USB drive, takes the internet method and opens the
    network page on its choice group."""
    usb = tmp_path / "usb"
    usb.mkdir()
    machine = make_machine(usb_dir=usb, extra_args=nic_arguments(), command_prefix=peers.prefix(),
                           secure_boot=secure_boot)
    machine.nvram.set("EnterJxUpdate", UPDATE_GUID, b"\x01")
    if server_b:
        machine.nvram.set("FTMActiveFlag", FTM_GUID, b"\x00")
    machine.power_on()
    running = machine.wait_for_trace(RUNNING)
    shown = machine.wait_for_trace(UTILITY_SHOWN, since=running.index, timeout=scaled(120))
    machine.wait_for_screen(lambda shot: shot.convert("RGB").getpixel((8, 760)) != (0, 0, 0), what="the utility")
    machine.click(*INTERNET_TILE)
    marked = machine.wait_for_trace(INTERNET_MARKED, since=shown.index)
    machine.click(*INTERNET_TILE)
    page = machine.wait_for_trace(PAGE_SHOWN, since=marked.index)
    choice = machine.wait_for_trace(GROUP, since=page.index)
    return machine, running, choice


def connect_by_dhcp(machine, since):
    machine.click(*DHCP_TILE)
    highlighted = machine.wait_for_trace(r"^Vorn setup: network tile 1 highlighted$", since=since.index)
    machine.click(*DHCP_TILE)
    return machine.wait_for_trace(LEFT_CHOICE, since=highlighted.index, timeout=scaled(FETCH_TIMEOUT))


FIXED_ADDRESSES = ((192, 0, 2, 160), (255, 255, 255, 0), (192, 0, 2, 1), (192, 0, 2, 53))


def connect_by_fixed_addresses(machine, since):
    machine.click(*FIXED_IP_TILE)
    highlighted = machine.wait_for_trace(r"^Vorn setup: network tile 3 highlighted$", since=since.index)
    machine.click(*FIXED_IP_TILE)
    fixed = machine.wait_for_trace(r"^Vorn setup: network page shows its fixed IP group$", since=highlighted.index)
    settled(machine, box=GROUP_AREA)
    for row, address in enumerate(FIXED_ADDRESSES):
        for column, octet in enumerate(address):
            x, y = octet_field(row, column)
            field = (x - 20, y - 15, x + 20, y + 15)
            # The field takes the focus (the first has it already), then each key waits for its
            # effect on the field, so that none is dropped. A fresh field shows 0, and a 0 typed
            # there changes nothing to wait for.
            machine.click(x, y)
            settled(machine, box=field)
            shown = "0"
            for typed in range(1, len(str(octet)) + 1):
                before = machine.screenshot()
                machine.type_text(str(octet)[typed - 1])
                if str(int(str(octet)[:typed])) != shown:
                    machine.wait_for_screen(lambda shot: region_differs(before, shot, field), what=f"octet {octet}")
                    shown = str(int(str(octet)[:typed]))
    machine.screenshot("addresses")
    machine.click(*GROUP_OK)
    return machine.wait_for_trace(LEFT_CHOICE, since=fixed.index + 1, timeout=scaled(FETCH_TIMEOUT))


# The download's progress box: its bar's row, and the bar's colour.
BAR = (300, 465, 400)  # x, y, width
BAR_COLOUR = (0xF0, 0x80, 0x40)


def bar_filled(shot) -> float:
    image = shot.convert("RGB")
    x, y, width = BAR
    row = [image.getpixel((x + i, y)) for i in range(0, width, 4)]
    return sum(1 for p in row if all(abs(a - b) <= 24 for a, b in zip(p, BAR_COLOUR))) / len(row)


def watch_download(machine, since):
    """Screenshots while the download runs, until the setup reports the downloaded size; returns
    that line and how far the bar had come in each screenshot."""
    shots = []

    def downloaded():
        shots.append(machine.screenshot())
        return machine.trace.find(DOWNLOADED, since=since)

    try:
        done = wait_until(downloaded, scaled(FETCH_TIMEOUT), "the download", interval=0.3, alive=machine.check_alive)
    finally:
        for i, shot in enumerate(shots):
            shot.save(machine.paths.folder / f"download-{i:03}.png")
    return done, [bar_filled(shot) for shot in shots]


CONNECT = {"dhcp": connect_by_dhcp, "fixed": connect_by_fixed_addresses}
VERIFIED = r"^Downloaded image's flash driver verified and started$"


def one_button_box(shot):
    """A notice, not a question: where the No button's left edge would be there is only panel; nor
    is it the progress box, which has no Ok button."""
    return panel_shown(shot) and lone_button_box(shot)


def download_offer(machine, connect, since):
    """Connects, takes the offer and waits for the download; returns the downloaded line and the
    bar's progress in every screenshot taken meanwhile."""
    ended = CONNECT[connect](machine, since)
    assert ended.match.group(1) == "offer", ended.text
    settled(machine, box=GROUP_AREA)
    machine.screenshot("offer")
    machine.click(*OFFER_OK)
    return watch_download(machine, ended.index)


@pytest.mark.parametrize("connect", ["dhcp", "fixed"])
def test_the_signed_newer_image_is_offered_downloaded_copied_verified_and_flashed(make_machine, peers, tmp_path,
                                                                                  keys, connect):
    image = capsule(tmp_path, keys, "db")
    serve(peers, tmp_path, image)
    machine, running, choice = open_network_page(make_machine, peers, tmp_path, keys)
    assert running.match.groups() == (MODEL, "4023", "08/20/2018")
    done, bars = download_offer(machine, connect, choice)
    assert int(done.match.group(1)) == len(image)
    moving = [bar for bar in bars if 0 < bar < 1]
    assert len(set(moving)) >= 2 and moving == sorted(moving), f"the bar went {bars}"

    machine.wait_for_trace(VERIFIED, since=done.index)
    identified = machine.wait_for_trace(IDENTIFIED, since=done.index)
    assert identified.match.groups() == (MODEL, "4107")
    machine.wait_for_screen(lambda shot: panel_shown(shot) and not one_button_box(shot),
                            what="Do you really want to update BIOS?")
    settled(machine, box=DIALOG_AREA)
    machine.screenshot("confirm")
    machine.press("ret")
    written = machine.wait_for_trace(WRITTEN, since=identified.index, timeout=scaled(120))
    after = machine.wait_for_trace(RUNNING, since=written.index, timeout=scaled(120))
    assert after.match.groups() == (MODEL, "4107", "12/01/2026")
    machine.power_off()
    assert usb_files(machine, tmp_path)[IMAGE_NAME] == image


@pytest.mark.parametrize("signer, secure, refusal", [
    (None, True, "unsigned flash driver"),
    ("stray", True, None),  # signed, but by a key the firmware does not know: LoadImage refuses it
    (None, False, "unsigned flash driver"),
    ("stray", False, "Secure Boot is not enforced"),
    ("db", False, "Secure Boot is not enforced"),
])
def test_a_driver_that_cannot_be_verified_is_refused_and_nothing_is_written(make_machine, peers, tmp_path, keys,
                                                                            signer, secure, refusal):
    image = capsule(tmp_path, keys, signer, SMALL_FILLER)
    serve(peers, tmp_path, image)
    machine, _, choice = open_network_page(make_machine, peers, tmp_path, keys if secure else None)
    done, _ = download_offer(machine, "dhcp", choice)
    if refusal is None:
        not_started = machine.wait_for_trace(NOT_STARTED, since=done.index)
        assert not_started.match.group(1) in ("Access Denied", "Security Violation"), not_started.text
    else:
        assert machine.wait_for_trace(REFUSED, since=done.index).match.group(1) == refusal
    machine.wait_for_screen(one_button_box, what="Selected file is not a UEFI BIOS!")
    settled(machine, box=DIALOG_AREA)
    machine.screenshot("refused")
    machine.press("ret")
    machine.wait_for_screen(lambda shot: not panel_shown(shot), what="the utility again")
    assert machine.trace.find(VERIFIED, since=done.index) is None
    assert machine.trace.find(WRITTEN, since=done.index) is None
    machine.power_off()
    assert machine.nvram.get("VornFlashPart", FLASH_PART_GUID) is None, "the flash part is untouched"
    # The download itself was kept on the drive, as from any update server.
    assert usb_files(machine, tmp_path)[IMAGE_NAME] == image


@pytest.mark.parametrize("connect", ["dhcp", "fixed"])
def test_the_running_version_is_up_to_date(make_machine, peers, tmp_path, keys, connect):
    machine, _, choice = open_network_page(make_machine, peers, tmp_path, keys, server_b=True)
    ended = CONNECT[connect](machine, choice)
    assert ended.match.group(1) == "result", f"{ended.text}\n{peers.logs()}"
    # The result's line follows the group's, which is what ended the connection's wait.
    machine.wait_for_trace(r"^Vorn setup: network result: :\)$", since=choice.index)
    settled(machine, box=GROUP_AREA)
    machine.screenshot("up-to-date")
    served = (tmp_path / "run" / "nginx-access.log").read_text()
    assert "GET /pub/VORN/mb/idx/Z2/TARNE-B100Q-L.idx HTTP/1.1\" 200" in served
    assert machine.trace.find(r"^RemoteIP = ", since=choice.index), "the update server was resolved and reached"
