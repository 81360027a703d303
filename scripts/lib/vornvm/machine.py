"""The reference board in QEMU: one machine, its state folder, and the controls a person has.

`scripts/run` and the end-to-end tests start their machines here. A machine is a q35 PC under
software emulation with the firmware's 4 MiB code image as read-only flash and a copy of its
variable image as writable flash; the board application (`build/firmware/board.efi`) is handed
over as the kernel, so the firmware starts it at every power-on.
"""

from __future__ import annotations

import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

from . import disks, keys
from .nvram import NvramFile
from .qmp import QmpClient, QmpError
from .secure_boot import SECURE_CODE, SECURE_MACHINE_ARGS, SecureBootKeys
from .trace import TraceLine, TraceLog
from .waiting import scaled, wait_until

ROOT = Path(__file__).resolve().parents[3]
FIRMWARE_CODE = Path("/usr/share/OVMF/OVMF_CODE_4M.fd")
FIRMWARE_VARS = Path("/usr/share/OVMF/OVMF_VARS_4M.fd")
DEBUG_PORT = 0x402

SCREEN_SIZE = (1024, 768)  # the first 1024-wide mode of the ramfb display
POINTER_MAX = 0x7FFF  # the tablet's absolute axes run from 0 to this
KEY_HOLD = 0.05
KEY_GAP = 0.05
POINTER_GAP = 0.03
TRACE_TIMEOUT = 60.0
SCREEN_TIMEOUT = 60.0
QUIT_TIMEOUT = 15.0


def _stop_with_parent() -> None:
    """Runs in the child before QEMU starts: QEMU ends when the process that started it dies."""
    set_parent_death_signal = 1  # prctl's PR_SET_PDEATHSIG
    ctypes.CDLL(None, use_errno=True).prctl(set_parent_death_signal, signal.SIGTERM)


def default_firmware() -> Path:
    return Path(os.environ.get("VORN_BOARD_EFI", ROOT / "build/firmware/board.efi"))


def default_usb() -> Path:
    """What the firmware build puts on the default USB drive: a firmware image to try the update with."""
    return ROOT / "build/firmware/usb"


def default_esp() -> Path:
    """What the firmware build puts on the default disk's system partition (it may put nothing)."""
    return ROOT / "build/firmware/esp"


class MachineError(Exception):
    pass


@dataclass
class MachineConfig:
    firmware: Path = field(default_factory=default_firmware)
    state_dir: Path | None = None  # kept NVRAM and disks; a temporary folder when None
    usb_dir: Path | None = None  # fills the USB drive at each power-on
    esp_dir: Path | None = field(default_factory=default_esp)  # fills the system partition when the disk is made
    display: str = "none"  # "none", "vnc" (on loopback) or "window"
    kvm: bool = False
    memory_mib: int = 1024
    extra_args: list[str] = field(default_factory=list)
    # Runs QEMU through another program, such as `ip netns exec NAME` for a network of its own.
    command_prefix: list[str] = field(default_factory=list)
    screen_size: tuple[int, int] = SCREEN_SIZE  # for pointer positions until a screenshot is taken
    # Secure Boot enforced with these keys: the firmware image that checks signatures, the keys
    # enrolled into a new flash, and the board image signed with the db key.
    secure_boot: SecureBootKeys | None = None


class StatePaths:
    """The files of one machine's state folder."""

    def __init__(self, folder: Path):
        self.folder = Path(folder)
        self.vars = self.folder / "vars.fd"
        self.disk = self.folder / "disk.img"
        self.usb = self.folder / "usb.img"
        self.trace = self.folder / "trace.log"
        self.serial = self.folder / "serial.log"
        self.qemu_log = self.folder / "qemu.log"
        self.screen_dump = self.folder / "screen.ppm"
        self.signed_board = self.folder / "board-signed.efi"


def qemu_command(config: MachineConfig, paths: StatePaths, qmp_socket: Path) -> list[str]:
    secure = config.secure_boot is not None
    command = [
        "qemu-system-x86_64",
        "-name", "Vorn Setup reference board",
        # Input comes only from the USB keyboard and tablet.
        "-machine", "q35,i8042=off" + (",smm=on" if secure else ""),
        "-m", str(config.memory_mib),
        "-nodefaults",
        "-drive", f"if=pflash,format=raw,unit=0,readonly=on,file={SECURE_CODE if secure else FIRMWARE_CODE}",
        "-drive", f"if=pflash,format=raw,unit=1,file={paths.vars}",
        "-kernel", str(paths.signed_board if secure else config.firmware),
        "-vga", "none", "-device", "ramfb",
        "-device", "qemu-xhci,id=usb",
        "-device", "usb-kbd,bus=usb.0,id=keyboard",
        "-device", "usb-tablet,bus=usb.0,id=tablet",
        "-drive", f"if=none,id=disk,format=raw,file={paths.disk}",
        "-device", "ide-hd,drive=disk,bus=ide.0",
        "-debugcon", f"file:{paths.trace}", "-global", f"isa-debugcon.iobase={DEBUG_PORT:#x}",
        "-serial", f"file:{paths.serial}",
        "-qmp", f"unix:{qmp_socket},server=on,wait=off",
    ]
    if secure:
        command += SECURE_MACHINE_ARGS
    command += ["-accel", "kvm", "-cpu", "host"] if config.kvm else ["-accel", "tcg"]
    if config.usb_dir is not None:
        command += [
            "-drive", f"if=none,id=usbdrive,format=raw,file={paths.usb}",
            "-device", "usb-storage,bus=usb.0,drive=usbdrive,removable=on",
        ]
    if config.display == "window":
        command += ["-display", "gtk"]
    elif config.display == "vnc":
        command += ["-display", "none", "-vnc", "127.0.0.1:0,to=99"]
    elif config.display == "none":
        command += ["-display", "none"]
    else:
        raise MachineError(f"unknown display {config.display!r}")
    return command + list(config.extra_args)


class Machine:
    """One machine. Power it on, drive it as a person would, power it off, read its flash back."""

    def __init__(self, config: MachineConfig | None = None, **settings):
        self.config = config or MachineConfig(**settings)
        self._own_state = self.config.state_dir is None
        folder = Path(tempfile.mkdtemp(prefix="vorn-state-")) if self._own_state else Path(self.config.state_dir)
        folder.mkdir(parents=True, exist_ok=True)
        self.paths = StatePaths(folder)
        self.trace = TraceLog(self.paths.trace)
        self.nvram = NvramFile(self.paths.vars, busy=lambda: self.running)
        self._process: subprocess.Popen | None = None
        self._qmp: QmpClient | None = None
        self._socket_dir: Path | None = None
        self.screen_size = self.config.screen_size  # as the last screenshot showed it
        self._prepare_state()

    # ---- power -----------------------------------------------------------------------------

    @property
    def running(self) -> bool:
        return self._process is not None and self._process.poll() is None

    def power_on(self) -> None:
        if self.running:
            raise MachineError("the machine is already on")
        if not self.config.firmware.is_file():
            raise MachineError(f"no board image at {self.config.firmware}; build the firmware first")
        self._close_control()
        if self.config.secure_boot is not None:
            self.config.secure_boot.sign(self.config.firmware, self.paths.signed_board)
        if self.config.usb_dir is not None:
            disks.make_usb_drive(self.paths.usb, Path(self.config.usb_dir))
        self._socket_dir = Path(tempfile.mkdtemp(prefix="vorn-qmp-"))
        socket_path = self._socket_dir / "qmp.sock"
        command = list(self.config.command_prefix) + qemu_command(self.config, self.paths, socket_path)
        with open(self.paths.qemu_log, "wb") as log:
            self._process = subprocess.Popen(command,
                                             stdin=subprocess.DEVNULL,
                                             stdout=log,
                                             stderr=subprocess.STDOUT,
                                             preexec_fn=_stop_with_parent)
        try:
            self._qmp = QmpClient(str(socket_path), scaled(30), alive=lambda: self._process.poll() is None)
        except QmpError as error:
            self.power_off()
            raise MachineError(f"{error}\n{self.qemu_output()}") from None

    def power_off(self) -> None:
        """Pulls the plug: QEMU quits at once and its flash file holds what the firmware wrote."""
        if self._process is None:
            return
        if self.running and self._qmp is not None:
            try:
                self._qmp.command("quit")
            except (QmpError, OSError):
                pass
        try:
            self._process.wait(timeout=scaled(QUIT_TIMEOUT))
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        self._close_control()

    def reset(self) -> None:
        """The reset button. Mark the trace first to wait for what the next start writes."""
        self.qmp("system_reset")

    def wait_until_off(self) -> int:
        """Waits for the machine to stop by itself (the window closed) and returns QEMU's exit code."""
        if self._process is None:
            return 0
        code = self._process.wait()
        self._close_control()
        return code

    def close(self) -> None:
        self.power_off()
        if self._own_state:
            shutil.rmtree(self.paths.folder, ignore_errors=True)

    def __enter__(self) -> "Machine":
        return self

    def __exit__(self, *exception) -> None:
        self.close()

    def qmp(self, command: str, **arguments):
        self.check_alive()
        return self._qmp.command(command, **arguments)

    def check_alive(self) -> None:
        if not self.running:
            raise MachineError(f"the machine is off\n{self.qemu_output()}")

    def qemu_output(self) -> str:
        try:
            text = self.paths.qemu_log.read_text(errors="replace").strip()
        except FileNotFoundError:
            return ""
        return f"QEMU said:\n{text}" if text else ""

    def vnc_address(self) -> str | None:
        server = self.qmp("query-vnc")
        if not server.get("enabled"):
            return None
        return f"{server['host']}:{server['service']}"

    # ---- keys ------------------------------------------------------------------------------

    def press(self, *names: str, hold: float = KEY_HOLD, gap: float = KEY_GAP) -> None:
        """Presses keys one after another, each a name or a chord: "f2", "del", "shift+tab", "A".

        Keys are held and spaced by a short time so that the firmware's keyboard poll sees each.
        """
        for name in names:
            self._chord(keys.chord(name), hold, gap)

    def type_text(self, text: str, hold: float = KEY_HOLD, gap: float = KEY_GAP) -> None:
        for char in text:
            self._chord(keys.char_chord(char), hold, gap)

    def _chord(self, codes: list[str], hold: float, gap: float) -> None:
        self._key_events(codes, down=True)
        time.sleep(hold)
        self._key_events(list(reversed(codes)), down=False)
        time.sleep(gap)

    def _key_events(self, codes: list[str], down: bool) -> None:
        events = [{"type": "key", "data": {"down": down, "key": {"type": "qcode", "data": code}}} for code in codes]
        self.qmp("input-send-event", events=events)

    # ---- pointer (the USB tablet) ----------------------------------------------------------

    def move_to(self, x: int, y: int) -> None:
        """Moves the pointer to a pixel of the screen, sized as the last screenshot showed it."""
        width, height = self.screen_size
        events = [
            {"type": "abs", "data": {"axis": "x", "value": self._axis(x, width)}},
            {"type": "abs", "data": {"axis": "y", "value": self._axis(y, height)}},
        ]
        self.qmp("input-send-event", events=events)
        time.sleep(POINTER_GAP)

    def click(self, x: int, y: int, button: str = "left") -> None:
        self.move_to(x, y)
        self._button(button, True)
        self._button(button, False)

    def drag(self, start: tuple[int, int], end: tuple[int, int], steps: int = 8, button: str = "left") -> None:
        """Presses at `start`, moves in even steps and releases at `end`."""
        self.move_to(*start)
        self._button(button, True)
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step // steps
            y = start[1] + (end[1] - start[1]) * step // steps
            self.move_to(x, y)
        self._button(button, False)

    def scroll(self, x: int, y: int, clicks: int) -> None:
        """Turns the wheel over a pixel: positive clicks scroll down."""
        self.move_to(x, y)
        button = "wheel-down" if clicks > 0 else "wheel-up"
        for _ in range(abs(clicks)):
            self._button(button, True)
            self._button(button, False)

    def _button(self, button: str, down: bool) -> None:
        self.qmp("input-send-event", events=[{"type": "btn", "data": {"down": down, "button": button}}])
        time.sleep(POINTER_GAP)

    @staticmethod
    def _axis(pixel: int, size: int) -> int:
        if not 0 <= pixel < size:
            raise ValueError(f"pixel {pixel} is off a screen {size} wide")
        return round(pixel * POINTER_MAX / (size - 1))

    # ---- screen ----------------------------------------------------------------------------

    def screenshot(self, name: str | None = None):
        """What the display shows now, as a PIL image; saved as a PNG in the state folder when named."""
        from PIL import Image

        self.qmp("screendump", filename=str(self.paths.screen_dump))
        with Image.open(self.paths.screen_dump) as dump:
            image = dump.convert("RGB")
        self.screen_size = image.size
        if name is not None:
            image.save(self.screenshot_path(name))
        return image

    def screenshot_path(self, name: str) -> Path:
        return self.paths.folder / (name if name.endswith(".png") else f"{name}.png")

    def wait_for_screen(self, condition, timeout: float = SCREEN_TIMEOUT, what: str = "the screen"):
        """Takes screenshots until `condition(image)` holds and returns that image."""
        shots = []

        def satisfied():
            image = self.screenshot()
            shots[:] = [image]
            return image if condition(image) else None

        try:
            return wait_until(satisfied, timeout, what, interval=0.25, alive=self.check_alive)
        except AssertionError:
            if shots:
                shots[0].save(self.screenshot_path("timeout"))
            raise

    # ---- trace -----------------------------------------------------------------------------

    def wait_for_trace(self, pattern: str, timeout: float = TRACE_TIMEOUT, since: int = 0) -> TraceLine:
        """The first trace line at or after line `since` that matches the regular expression."""
        return self.trace.wait_for(pattern, timeout, since, alive=self.check_alive)

    # ---- memory ----------------------------------------------------------------------------

    def read_memory(self, address: int, size: int) -> bytes:
        """Bytes of the machine's physical memory, such as a table the firmware published."""
        dump = self.paths.folder / "memory.bin"
        self.qmp("pmemsave", val=address, size=size, filename=str(dump))
        data = dump.read_bytes()
        dump.unlink()
        return data

    # ---- state -----------------------------------------------------------------------------

    def _prepare_state(self) -> None:
        if not self.paths.vars.exists():
            shutil.copyfile(FIRMWARE_VARS, self.paths.vars)
            self.paths.vars.chmod(0o644)
            if self.config.secure_boot is not None:
                self.config.secure_boot.enrol(self.paths.vars)
        if not self.paths.disk.exists():
            disks.make_gpt_disk(self.paths.disk, self.config.esp_dir)

    def _close_control(self) -> None:
        if self._qmp is not None:
            self._qmp.close()
            self._qmp = None
        if self._socket_dir is not None:
            shutil.rmtree(self._socket_dir, ignore_errors=True)
            self._socket_dir = None
