"""The internet update's client against real peers: Debian's dnsmasq (DHCP and DNS) and nginx (the
update server) in a network namespace of their own, with the machine's NIC on a tap device there.
Nothing leaves the namespace: it has no route out. The driver runs the whole fetch when the test
variable asks for it, and the unpacked image must land on the USB drive."""

from __future__ import annotations

import os
import shutil
import subprocess
import uuid
import zipfile
from pathlib import Path

import pytest

from vornvm.waiting import scaled, wait_until

CHECK_GUID = uuid.UUID("6E1C4B0A-93D2-4F5E-8A47-2B19C60D75E3")
TAP = "vorntap0"
ROUTER = "192.0.2.1"
DNS_SERVER = "192.0.2.53"  # the client's fallback DNS server
UPDATE_SERVER = "192.0.2.80"
UPDATE_HOST = "update-a.vorn.test"
INDEX_PATH = "pub/VORN/mb/idx/AM4/private/TARNE-B100Q-L.idx"
IMAGE_NAME = "VORN4100.ROM"
FETCH_TIMEOUT = 240.0  # software emulation: the lease, the queries and the transfer

pytestmark = pytest.mark.skipif(
    os.geteuid() != 0 or not all(shutil.which(tool) for tool in ("ip", "dnsmasq", "nginx", "zip")),
    reason="the peers need root for a network namespace, and ip, dnsmasq, nginx and zip")


def image_bytes(size: int = 256 * 1024) -> bytes:
    """A firmware image stand-in: varied enough to be worth deflating."""
    return bytes((i * 7 + (i >> 9)) & 0xFF for i in range(size))


def write_site(www: Path, work: Path) -> bytes:
    """The index names an older and a newer archive; only the newer one exists."""
    image = image_bytes()
    (work / IMAGE_NAME).write_bytes(image)
    rom_folder = www / "pub/VORN/mb/rom"
    rom_folder.mkdir(parents=True)
    subprocess.run(["zip", "-q", "-9", str(rom_folder / "TARNE4100.zip"), IMAGE_NAME], cwd=work, check=True)
    with zipfile.ZipFile(rom_folder / "TARNE4100.zip") as archive:
        assert archive.infolist()[0].compress_type == zipfile.ZIP_DEFLATED
    index = www / INDEX_PATH
    index.parent.mkdir(parents=True)
    index.write_bytes(b"<version>\t4000\r\n<release-date>\t01/02/2025\r\n<path>\t\\pub\\VORN\\mb\\rom\\TARNE4000.zip\r\n"
                      b"<version>\t4100\r\n<release-date>\t21/06/2026\r\n<path>\t\\pub\\VORN\\mb\\rom\\TARNE4100.zip\r\n")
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
                   f"--address=/{UPDATE_HOST}/{UPDATE_SERVER}", f"--dhcp-leasefile={run}/leases",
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


def read_usb_file(image: Path, name: str, into: Path) -> bytes:
    target = into / name
    subprocess.run(["mcopy", "-n", "-i", str(image), f"::/{name}", str(target)], check=True, capture_output=True,
                   env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
    return target.read_bytes()


def test_the_client_fetches_the_newest_image_by_dhcp_and_copies_it_to_usb(make_machine, peers, tmp_path):
    usb = tmp_path / "usb"
    usb.mkdir()
    (usb / "README.TXT").write_text("update drive\n")
    machine = make_machine(usb_dir=usb, extra_args=nic_arguments(), command_prefix=peers.prefix())
    machine.nvram.set("VornNetFetchCheck", CHECK_GUID, b"\x01")
    machine.power_on()
    # Every step reports its status; the first that fails ends the wait at once.
    outcome = machine.wait_for_trace(r"vorn-netcheck: (?:[a-zA-Z ]+ (?!Success)[A-Z]|archive downloaded Success)",
                                     timeout=scaled(FETCH_TIMEOUT))
    assert outcome.text.endswith("archive downloaded Success"), f"{outcome.text}\n{peers.logs()}"
    assert machine.trace.find(r"vorn-netcheck: newest: version 4100 of 2 entries")
    assert machine.trace.find(rf"vorn-netcheck: unpacked: {IMAGE_NAME}, {len(peers.image)} bytes")
    machine.wait_for_trace(r"vorn-netcheck: disconnected Success", timeout=scaled(30))
    machine.power_off()
    assert read_usb_file(machine.paths.usb, IMAGE_NAME, tmp_path) == peers.image
    served = (tmp_path / "run" / "nginx-access.log").read_text()
    assert f"GET /{INDEX_PATH} HTTP/1.1\" 200" in served and "GET /pub/VORN/mb/rom/TARNE4100.zip HTTP/1.1\" 200" in served
