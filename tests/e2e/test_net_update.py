"""The internet update's client against real peers: Debian's dnsmasq (DHCP and DNS) and nginx (the
update server) in a network namespace of their own, with the machine's NIC on a tap device there.
Nothing leaves the namespace: it has no route out. The driver runs the whole fetch when the test
variable asks for it, and the unpacked image must land on the USB drive."""

from __future__ import annotations

import json
import os
import re
import shutil
import subprocess
import sys
import uuid
import zipfile
from pathlib import Path

import pytest

from conftest import needs_peers
from vornvm.machine import default_firmware
from vornvm.waiting import scaled, wait_until
from vornvm.variables import SETUP_RECORDS as FTM_GUID
from vornvm.variables import UPDATE_REQUEST as UPDATE_GUID

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import make_cap  # noqa: E402

CHECK_GUID = uuid.UUID("6E1C4B0A-93D2-4F5E-8A47-2B19C60D75E3")
TAP = "vorntap0"
ROUTER = "192.0.2.1"
DNS_SERVER = "192.0.2.53"  # the client's fallback DNS server
UPDATE_SERVER = "192.0.2.80"
UPDATE_HOST = "update-a.vorn.test"
UPDATE_HOST_B = "update-b.vorn.test"  # chosen when "FTMActiveFlag" is not 1
INDEX_PATH = "pub/VORN/mb/idx/AM4/private/TARNE-B100Q-L.idx"
IMAGE_NAME = "VORN4100.ROM"
FETCH_TIMEOUT = 240.0  # software emulation: the lease, the queries and the transfer

pytestmark = needs_peers(
    os.geteuid() == 0 and all(shutil.which(tool) for tool in ("ip", "dnsmasq", "nginx", "zip")),
    "the peers need root for a network namespace, and ip, dnsmasq, nginx and zip")


FLASH_DRIVER_FILE = make_cap.FLASH_DRIVER_FILE


def image_bytes(work: Path, size: int = 256 * 1024) -> bytes:
    """A firmware image stand-in: a volume whose flash driver is an unsigned driver of the build,
    followed by data varied enough to be worth deflating."""
    driver = default_firmware().parent / "guardcheck.efi"
    manifest = work / "image.json"
    manifest.write_text(json.dumps({"files": [
        {"name": FLASH_DRIVER_FILE, "type": "driver", "sections": [{"type": "pe32", "path": str(driver)}]}]}))
    volume = work / "image.fv"
    subprocess.run(["/usr/bin/python3", str(Path(__file__).parents[2] / "tools/make_fv.py"), str(manifest),
                    "-o", str(volume)], check=True)
    return volume.read_bytes() + bytes((i * 7 + (i >> 9)) & 0xFF for i in range(size))


def index_text(*entries: tuple[int, str]) -> bytes:
    return b"".join(f"<version>\t{version}\r\n<release-date>\t21/06/2026\r\n<path>\t{path}\r\n".encode()
                    for version, path in entries)


def write_site(www: Path, work: Path) -> bytes:
    """The board's index names an older and a newer archive (only the newer one exists); two more
    indexes name a damaged archive and one whose entry climbs out of the drive's root."""
    image = image_bytes(work)
    (work / IMAGE_NAME).write_bytes(image)
    rom = www / "pub/VORN/mb/rom"
    rom.mkdir(parents=True)
    subprocess.run(["zip", "-q", "-9", str(rom / "TARNE4100.zip"), IMAGE_NAME], cwd=work, check=True)
    with zipfile.ZipFile(rom / "TARNE4100.zip") as archive:
        assert archive.infolist()[0].compress_type == zipfile.ZIP_DEFLATED

    damaged = bytearray((rom / "TARNE4100.zip").read_bytes())
    damaged[30 + len(IMAGE_NAME) + 100] ^= 0x5A  # inside the deflated data
    (rom / "DAMAGED.zip").write_bytes(damaged)

    climbing = work / "xx/xx/EFI/BOOT"
    climbing.mkdir(parents=True)
    (climbing / "BOOTX64.EFI").write_bytes(image)
    subprocess.run(["zip", "-q", "-9", str(work / "hostile.zip"), "xx/xx/EFI/BOOT/BOOTX64.EFI"], cwd=work, check=True)
    # The same length, so every header stays valid: "../../EFI/BOOT/BOOTX64.EFI".
    (rom / "HOSTILE.zip").write_bytes((work / "hostile.zip").read_bytes().replace(b"xx/xx/", b"../../"))

    folder = www / "pub/VORN/mb/idx"
    (folder / "AM4/private").mkdir(parents=True)
    (folder / "AM4/private/TARNE-B100Q-L.idx").write_bytes(
        index_text((4000, "\\pub\\VORN\\mb\\rom\\TARNE4000.zip"), (4100, "\\pub\\VORN\\mb\\rom\\TARNE4100.zip")))
    # Server B's index names the running version only: up to date.
    (folder / "Z2").mkdir()
    (folder / "Z2/TARNE-B100Q-L.idx").write_bytes(index_text((4023, "\\pub\\VORN\\mb\\rom\\TARNE4023.zip")))
    (folder / "damaged.idx").write_bytes(index_text((4100, "/pub/VORN/mb/rom/DAMAGED.zip")))
    (folder / "hostile.idx").write_bytes(index_text((4100, "/pub/VORN/mb/rom/HOSTILE.zip")))
    return image


NGINX_CONF = """
user root;
daemon off;
master_process off;
pid {run}/nginx.pid;
error_log {run}/nginx-error.log info;
events {{ worker_connections 64; }}
http {{
  access_log {run}/nginx-access.log;
  client_body_temp_path {run}/body;
  proxy_temp_path {run}/proxy;
  fastcgi_temp_path {run}/fastcgi;
  uwsgi_temp_path {run}/uwsgi;
  scgi_temp_path {run}/scgi;
  default_type application/octet-stream;
  keepalive_timeout 1s;
  server {{
    listen {address}:80;
    server_name {host};
    root {www};
  }}
}}
"""


class Peers:
    """The namespace with its tap device, address plan and the two servers."""

    def __init__(self, folder: Path):
        self.name = f"vorn-net-{os.getpid()}-{uuid.uuid4().hex[:6]}"
        self.folder = folder
        self.processes: list[subprocess.Popen] = []

    def run(self, *command: str) -> None:
        subprocess.run(["ip", "netns", "exec", self.name, *command], check=True, capture_output=True)

    def prefix(self) -> list[str]:
        return ["ip", "netns", "exec", self.name]

    def start(self, www: Path) -> None:
        subprocess.run(["ip", "netns", "add", self.name], check=True, capture_output=True)
        self.run("ip", "link", "set", "lo", "up")
        self.run("ip", "tuntap", "add", "dev", TAP, "mode", "tap")
        for address in (ROUTER, DNS_SERVER, UPDATE_SERVER):
            self.run("ip", "addr", "add", f"{address}/24", "dev", TAP)
        self.run("ip", "link", "set", TAP, "up")
        run = self.folder / "run"
        run.mkdir()
        self.spawn("dnsmasq", "--keep-in-foreground", "--conf-file=/dev/null", "--no-resolv", "--no-hosts",
                   "--bind-interfaces", f"--interface={TAP}", "--user=root", "--group=root",
                   "--dhcp-range=192.0.2.100,192.0.2.150,255.255.255.0,10m", f"--dhcp-option=option:router,{ROUTER}",
                   f"--address=/{UPDATE_HOST}/{UPDATE_SERVER}",
                   f"--address=/{UPDATE_HOST_B}/{UPDATE_SERVER}", f"--dhcp-leasefile={run}/leases",
                   f"--pid-file={run}/dnsmasq.pid", f"--log-facility={run}/dnsmasq.log", "--log-queries",
                   "--log-dhcp")
        conf = run / "nginx.conf"
        conf.write_text(NGINX_CONF.format(run=run, address=UPDATE_SERVER, host=UPDATE_HOST, www=www))
        self.spawn("nginx", "-e", str(run / "nginx-start.log"), "-p", str(run), "-c", str(conf))
        wait_until(lambda: (run / "dnsmasq.pid").exists() and (run / "nginx.pid").exists(), scaled(20),
                   "dnsmasq and nginx to start")
        for process in self.processes:
            assert process.poll() is None, f"{process.args[4]} ended: {self.logs()}"

    def spawn(self, *command: str) -> None:
        log = open(self.folder / f"{command[0]}.out", "wb")
        self.processes.append(subprocess.Popen(self.prefix() + list(command), stdout=log, stderr=subprocess.STDOUT))

    def logs(self) -> str:
        return "\n".join(f"--- {path.name}\n{path.read_text(errors='replace')}"
                         for path in sorted(self.folder.rglob("*.log")) + sorted(self.folder.glob("*.out")))

    def stop(self) -> None:
        for process in self.processes:
            process.terminate()
        for process in self.processes:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
        subprocess.run(["ip", "netns", "del", self.name], capture_output=True)


@pytest.fixture
def peers(tmp_path):
    www = tmp_path / "www"
    www.mkdir()
    work = tmp_path / "work"
    work.mkdir()
    peers = Peers(tmp_path)
    peers.image = write_site(www, work)
    try:
        peers.start(www)
        yield peers
    finally:
        peers.stop()


def nic_arguments() -> list[str]:
    # The firmware's own virtio driver, not an option ROM's.
    return ["-netdev", f"tap,id=net0,ifname={TAP},script=no,downscript=no",
            "-device", "virtio-net-pci,netdev=net0,romfile="]


STEP_OUTCOME = r"vorn-netcheck: (?:[a-zA-Z ]+ (?!Success)[A-Z]|archive downloaded Success)"
OLD_LOADER = b"the drive's own boot loader"


def run_check(make_machine, peers, tmp_path, flags: int = 0, index_path: str = ""):
    """Powers a machine on that runs the fetch; returns it, off, with the step that ended the fetch."""
    usb = tmp_path / "usb"
    (usb / "EFI/BOOT").mkdir(parents=True)
    (usb / "EFI/BOOT/BOOTX64.EFI").write_bytes(OLD_LOADER)
    machine = make_machine(usb_dir=usb, extra_args=nic_arguments(), command_prefix=peers.prefix())
    machine.nvram.set("VornNetFetchCheck", CHECK_GUID, bytes([flags]) + index_path.encode())
    machine.power_on()
    # Every step reports its status; the first that fails ends the wait at once.
    outcome = machine.wait_for_trace(STEP_OUTCOME, timeout=scaled(FETCH_TIMEOUT))
    if outcome.text.endswith("Success"):
        machine.wait_for_trace(r"vorn-netcheck: disconnected Success", timeout=scaled(30))
    else:
        machine.wait_for_trace(r"Vorn setup: setup data", timeout=scaled(30))
    machine.power_off()
    return machine, outcome.text


def usb_files(machine, into: Path) -> dict[str, bytes]:
    folder = into / "usb-after"
    subprocess.run(["mcopy", "-s", "-n", "-i", str(machine.paths.usb), "::/", str(folder)], check=True,
                   capture_output=True, env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
    return {str(path.relative_to(folder)): path.read_bytes() for path in folder.rglob("*") if path.is_file()}


def test_the_client_fetches_the_newest_image_by_dhcp_and_copies_it_to_usb(make_machine, peers, tmp_path):
    machine, outcome = run_check(make_machine, peers, tmp_path)
    assert outcome.endswith("archive downloaded Success"), f"{outcome}\n{peers.logs()}"
    assert machine.trace.find(r"vorn-netcheck: newest: version 4100 of 2 entries")
    assert machine.trace.find(rf"vorn-netcheck: unpacked: {IMAGE_NAME}, {len(peers.image)} bytes")
    # Fetched over plain HTTP and unsigned: its flash driver never runs.
    assert machine.trace.find(r"Downloaded image refused: unsigned flash driver")
    assert machine.trace.find(r"vorn-netcheck: flash driver: Selected file is not a UEFI BIOS!")
    files = usb_files(machine, tmp_path)
    assert files[IMAGE_NAME] == peers.image
    served = (tmp_path / "run" / "nginx-access.log").read_text()
    assert f"GET /{INDEX_PATH} HTTP/1.1\" 200" in served
    assert "GET /pub/VORN/mb/rom/TARNE4100.zip HTTP/1.1\" 200" in served


def test_a_connection_the_server_closed_while_the_user_decided_is_opened_again(make_machine, peers, tmp_path):
    machine, outcome = run_check(make_machine, peers, tmp_path, flags=0x01)
    assert outcome.endswith("archive downloaded Success"), f"{outcome}\n{peers.logs()}"
    assert machine.trace.find(r"HTTP: connecting again")
    assert usb_files(machine, tmp_path)[IMAGE_NAME] == peers.image


@pytest.mark.parametrize("index_path, failed_step", [
    ("/pub/VORN/mb/idx/none.idx", r"index fetched Error 0x"),
    ("/pub/VORN/mb/idx/damaged.idx", r"archive downloaded CRC Error"),
])
def test_a_missing_index_or_a_damaged_archive_ends_the_fetch_and_writes_nothing(make_machine, peers, tmp_path,
                                                                               index_path, failed_step):
    machine, outcome = run_check(make_machine, peers, tmp_path, index_path=index_path)
    assert re.search(rf"vorn-netcheck: {failed_step}", outcome), outcome
    assert set(usb_files(machine, tmp_path)) == {"EFI/BOOT/BOOTX64.EFI"}


def test_an_entry_that_climbs_out_of_the_drive_lands_in_its_root_under_its_last_name(make_machine, peers, tmp_path):
    machine, outcome = run_check(make_machine, peers, tmp_path, index_path="/pub/VORN/mb/idx/hostile.idx")
    assert outcome.endswith("archive downloaded Success"), outcome
    files = usb_files(machine, tmp_path)
    assert files["EFI/BOOT/BOOTX64.EFI"] == OLD_LOADER
    assert files["BOOTX64.EFI"] == peers.image


# ---- The update page, as the user reaches it from the firmware update utility --------------------

UTILITY_SHOWN = r"^Vorn setup: flash utility shown$"
INTERNET_MARKED = r"^Vorn setup: update from the internet marked$"
PAGE_SHOWN = r"^Vorn setup: network update page shown$"
DHCP_HIGHLIGHTED = r"^Vorn setup: network tile 1 highlighted$"
INTERNET_TILE = (671, 399)
GROUP = r"^Vorn setup: network page shows its (.+) group$"
LEFT_CHOICE = r"^Vorn setup: network page shows its (?!choice)(.+) group$"


def open_network_page(make_machine, peers, tmp_path, server_b=False):
    """Powers on into the update utility, takes the internet method and opens the network page."""
    machine = make_machine(extra_args=nic_arguments(), command_prefix=peers.prefix())
    machine.nvram.set("EnterJxUpdate", UPDATE_GUID, b"\x01")
    if server_b:
        machine.nvram.set("FTMActiveFlag", FTM_GUID, b"\x00")
    machine.power_on()
    shown = machine.wait_for_trace(UTILITY_SHOWN, timeout=scaled(120))
    machine.wait_for_screen(lambda shot: shot.convert("RGB").getpixel((8, 760)) != (0, 0, 0), what="the utility")
    # The method page's internet tile, clicked once to mark it and once to take it.
    machine.click(*INTERNET_TILE)
    marked = machine.wait_for_trace(INTERNET_MARKED, since=shown.index)
    machine.click(*INTERNET_TILE)
    page = machine.wait_for_trace(PAGE_SHOWN, since=marked.index)
    machine.wait_for_trace(GROUP, since=page.index)
    return machine, page


def choose_dhcp(machine, since):
    machine.screenshot("choice")
    machine.press("ret")
    highlighted = machine.wait_for_trace(DHCP_HIGHLIGHTED, since=since.index)
    machine.press("ret")
    return machine.wait_for_trace(LEFT_CHOICE, since=highlighted.index, timeout=scaled(FETCH_TIMEOUT))


def test_the_page_offers_the_newer_version_found_by_dhcp(make_machine, peers, tmp_path):
    machine, page = open_network_page(make_machine, peers, tmp_path)
    ended = choose_dhcp(machine, page)
    machine.screenshot("offer")
    assert ended.match.group(1) == "offer", f"{ended.text}\n{peers.logs()}"
    served = (tmp_path / "run" / "nginx-access.log").read_text()
    assert f"GET /{INDEX_PATH} HTTP/1.1\" 200" in served


def test_the_running_version_is_up_to_date(make_machine, peers, tmp_path):
    machine, page = open_network_page(make_machine, peers, tmp_path, server_b=True)
    ended = choose_dhcp(machine, page)
    machine.screenshot("up-to-date")
    assert ended.match.group(1) == "result", f"{ended.text}\n{peers.logs()}"
    served = (tmp_path / "run" / "nginx-access.log").read_text()
    assert "GET /pub/VORN/mb/idx/Z2/TARNE-B100Q-L.idx HTTP/1.1\" 200" in served
