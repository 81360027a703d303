"""A small client for QEMU's machine protocol (QMP) over a Unix socket: one command at a time."""

from __future__ import annotations

import json
import socket
import time


class QmpError(Exception):
    pass


class QmpClient:
    def __init__(self, path: str, connect_timeout: float, alive=lambda: True):
        self.events: list[dict] = []
        self._socket = self._connect(path, connect_timeout, alive)
        self._reader = self._socket.makefile("rb")
        greeting = self._receive()
        if "QMP" not in greeting:
            raise QmpError(f"unexpected greeting {greeting}")
        self.command("qmp_capabilities")

    @staticmethod
    def _connect(path: str, timeout: float, alive) -> socket.socket:
        deadline = time.monotonic() + timeout
        while True:
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                sock.connect(path)
                sock.settimeout(timeout)
                return sock
            except (FileNotFoundError, ConnectionRefusedError):
                sock.close()
                if not alive():
                    raise QmpError("QEMU exited before its control socket opened")
                if time.monotonic() > deadline:
                    raise QmpError(f"no control socket at {path}")
                time.sleep(0.05)

    def _receive(self) -> dict:
        line = self._reader.readline()
        if not line:
            raise QmpError("QEMU closed the control socket")
        return json.loads(line)

    def command(self, name: str, **arguments):
        request = {"execute": name}
        if arguments:
            request["arguments"] = arguments
        self._socket.sendall(json.dumps(request).encode() + b"\n")
        while True:
            reply = self._receive()
            if "event" in reply:
                self.events.append(reply)
            elif "error" in reply:
                raise QmpError(f"{name}: {reply['error'].get('desc', reply['error'])}")
            elif "return" in reply:
                return reply["return"]

    def close(self) -> None:
        try:
            self._reader.close()
            self._socket.close()
        except OSError:
            pass
