"""The PPPoE link against a real access concentrator: Debian's pppoe-server offering the service
"BIOS", with pppd behind it, runs in a second QEMU guest (Debian's kernel and a small initramfs
made here from the host's busybox, pppoe-server, pppd, dnsmasq and their libraries). Behind the
concentrator the guest answers the update server's name (dnsmasq) and serves the board's update
index (busybox httpd). The two machines share an Ethernet segment over a loopback socket; nothing
else is on it. The driver brings the link up and fetches the index when the test variable holds a
login; the board carries the driver's IPv4 inside the session. pppd's log comes back over the
guest's serial console."""

from __future__ import annotations

import os
import shutil
import socket
import subprocess
import uuid
from pathlib import Path

import pytest

from conftest import needs_peers
from vornvm import disks
from vornvm.waiting import scaled, wait_until

CHECK_GUID = uuid.UUID("3F6A2D81-5B7C-4E19-9C2E-61D40B8A37F5")
LOGIN, PASSWORD = "vorn", "opensesame"
SERVER_ADDRESS, CLIENT_ADDRESS, DNS_ADDRESS, UPDATE_ADDRESS = "10.0.0.1", "10.1.2.3", "10.1.2.1", "10.1.2.80"
# The client's fallback DNS server, asked again when the session's own stays silent (as when the
# first query arrives while pppd is still bringing its interface up).
FALLBACK_DNS = "192.0.2.53"
UPDATE_HOST = "update-a.vorn.test"
INDEX_PATH = "pub/VORN/mb/idx/AM4/private/TARNE-B100Q-L.idx"
INDEX = (b"<version>\t4000\r\n<release-date>\t01/02/2026\r\n<path>\t\\pub\\VORN\\mb\\rom\\TARNE4000.zip\r\n"
         b"<version>\t4100\r\n<release-date>\t21/06/2026\r\n<path>\t\\pub\\VORN\\mb\\rom\\TARNE4100.zip\r\n")
MODULES = ["slhc", "ppp_generic", "ppp_async", "ppp_synctty", "pppox", "pppoe", "e1000"]
PROGRAMS = ["/usr/sbin/pppoe-server", "/usr/sbin/pppd", "/usr/sbin/pppoe", "/usr/sbin/dnsmasq"]
SESSION_TIMEOUT = 240.0
# What pppd logs once it has judged the login: the session's addresses, or a refusal.
VERDICTS = ("remote IP address", "authentication failed", "CHAP Failure")
# pppd's own record of the login it accepted.
ACCEPTED = {"require-pap": f'PAP peer authentication succeeded for {LOGIN}',
            "require-chap": f'name = "{LOGIN}"]\nsent [CHAP Success'}

KERNELS = sorted(Path("/boot").glob("vmlinuz-*"))
pytestmark = needs_peers(
    bool(KERNELS) and all(Path(p).exists() for p in PROGRAMS + ["/bin/busybox"]),
    "the concentrator guest needs a kernel in /boot, pppoe, ppp, dnsmasq and busybox-static")

INIT = """#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc; mount -t sysfs sys /sys; mount -t devtmpfs dev /dev; mkdir -p /dev/pts /var/run /var/log
mount -t devpts devpts /dev/pts
for m in {modules}; do insmod /modules/$m.ko; done
ip link set lo up; ip link set eth0 up
ip addr add {dns}/32 dev lo; ip addr add {fallback}/32 dev lo; ip addr add {update}/32 dev lo
dnsmasq --user=root --no-resolv --no-hosts --listen-address={dns},{fallback} --bind-interfaces --address=/{host}/{update} \
  --log-queries --log-facility=/dev/ttyS0
httpd -p {update}:80 -h /www -vv 2>/dev/ttyS0 &
echo "concentrator: ready"
pppoe-server -F -I eth0 -S BIOS -C vorn-ac -L {server} -R {client} -N 1 -O /etc/ppp/pppoe-server-options &
while true; do sleep 60; done
"""

OPTIONS = """{auth}
lcp-echo-interval 0
ms-dns {dns}
logfile /dev/ttyS0
debug
nodefaultroute
noipdefault
"""


def library_paths(programs: list[str]) -> set[str]:
    found = set()
    for program in programs:
        out = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
        for line in out.splitlines():
            parts = line.split()
            if "=>" in parts and len(parts) > 2 and parts[2].startswith("/"):
                found.add(parts[2])
            elif parts and parts[0].startswith("/"):
                found.add(parts[0])
    return found


def make_initramfs(folder: Path, auth: str) -> Path:
    root = folder / "root"
    for sub in ["bin", "sbin", "etc/ppp", "proc", "sys", "dev", "tmp", "modules", "usr/sbin", "var/run", "var/log"]:
        (root / sub).mkdir(parents=True, exist_ok=True)
    shutil.copy("/bin/busybox", root / "bin/busybox")
    for program in PROGRAMS:
        shutil.copy(program, root / program.lstrip("/"))
    for library in library_paths(PROGRAMS):
        target = root / library.lstrip("/")
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(library, target)
    plugins = Path("/usr/lib/pppd")
    if plugins.exists():
        shutil.copytree(plugins, root / "usr/lib/pppd", dirs_exist_ok=True)
    version = KERNELS[-1].name.removeprefix("vmlinuz-")
    for module in MODULES:
        found = next(Path(f"/lib/modules/{version}/kernel").rglob(f"{module}.ko"))
        shutil.copy(found, root / "modules" / f"{module}.ko")
    (root / "etc/passwd").write_text("root:x:0:0::/:/bin/sh\n")
    (root / "etc/group").write_text("root:x:0:\n")
    secret = f'"{LOGIN}" * "{PASSWORD}" *\n'
    for name in ("pap-secrets", "chap-secrets"):
        (root / "etc/ppp" / name).write_text(secret)
        os.chmod(root / "etc/ppp" / name, 0o600)
    (root / "etc/ppp/pppoe-server-options").write_text(OPTIONS.format(auth=auth, dns=DNS_ADDRESS))
    index = root / "www" / INDEX_PATH
    index.parent.mkdir(parents=True)
    index.write_bytes(INDEX)
    (root / "init").write_text(INIT.format(modules=" ".join(MODULES), server=SERVER_ADDRESS, client=CLIENT_ADDRESS,
                                           dns=DNS_ADDRESS, fallback=FALLBACK_DNS, update=UPDATE_ADDRESS,
                                           host=UPDATE_HOST))
    os.chmod(root / "init", 0o755)
    return disks.make_initramfs(root, folder / "initramfs.cpio.gz")


def free_port() -> int:
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Concentrator:
    def __init__(self, folder: Path, auth: str):
        folder.mkdir(parents=True, exist_ok=True)
        self.port = free_port()
        self.console = folder / "concentrator.log"
        initramfs = make_initramfs(folder, auth)
        self.process = subprocess.Popen(
            ["qemu-system-x86_64", "-machine", "q35", "-m", "256", "-display", "none", "-no-reboot",
             "-kernel", str(KERNELS[-1]), "-initrd", str(initramfs), "-append", "console=ttyS0 quiet panic=-1",
             "-serial", f"file:{self.console}", "-monitor", "none",
             "-netdev", f"socket,id=n0,listen=127.0.0.1:{self.port}", "-device", "e1000,netdev=n0"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: "concentrator: ready" in self.log(), timeout=scaled(120), what="the concentrator's boot")

    def log(self) -> str:
        return self.console.read_text(errors="replace") if self.console.exists() else ""

    def nic_arguments(self) -> list[str]:
        return ["-netdev", f"socket,id=net0,connect=127.0.0.1:{self.port}",
                "-device", "virtio-net-pci,netdev=net0,romfile="]

    def stop(self):
        self.process.kill()
        self.process.wait()


def run_session(make_machine, tmp_path, auth: str, password: str):
    concentrator = Concentrator(tmp_path / "ac", auth)
    try:
        machine = make_machine(extra_args=concentrator.nic_arguments())
        machine.nvram.set("VornPppoeCheck", CHECK_GUID, f"{LOGIN}\0{password}".encode())
        machine.power_on()
        # The link's outcome, or a login that could not be read.
        outcome = machine.wait_for_trace(r"vorn-pppcheck: (?:link \S.*|login read (?!Success)\S.*)",
                                         timeout=scaled(SESSION_TIMEOUT))
        machine.wait_for_trace(r"vorn-pppcheck: stopped", timeout=scaled(60))
        wait_until(lambda: any(mark in concentrator.log() for mark in VERDICTS), timeout=scaled(30),
                   what="pppd's verdict on the login")
        machine.power_off()
        return machine, outcome.text, concentrator.log()
    finally:
        concentrator.stop()


@pytest.mark.parametrize("auth", ["require-pap", "require-chap"])
def test_the_update_index_is_fetched_over_the_session(make_machine, tmp_path, auth):
    machine, outcome, log = run_session(make_machine, tmp_path, auth, PASSWORD)
    assert outcome.startswith("vorn-pppcheck: link Success"), f"{outcome}\n{log}"
    assert machine.trace.find(r"vorn-pppcheck: index fetched Success"), log
    assert machine.trace.find(r"vorn-pppcheck: newest: version 4100 of 2 entries")
    assert f"query[A] {UPDATE_HOST} from {CLIENT_ADDRESS}" in log, log
    assert ACCEPTED[auth] in log, log
    assert f"remote IP address {CLIENT_ADDRESS}" in log, log
    trace = "\n".join(machine.trace.lines())
    assert PASSWORD not in trace


def test_a_wrong_password_gives_connection_failed_in_bounded_time(make_machine, tmp_path):
    machine, outcome, log = run_session(make_machine, tmp_path, "require-pap", "guess")
    assert not outcome.startswith("vorn-pppcheck: link Success"), f"{outcome}\n{log}"
    assert machine.trace.find(r"vorn-pppcheck: shown: Connection Failed\.")
    assert machine.trace.find(r"PAP_FAIL")
    assert f"PAP peer authentication failed for {LOGIN}" in log, log
    assert "guess" not in "\n".join(machine.trace.lines())
