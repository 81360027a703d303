"""scripts/run by itself: it checks its packages, builds the firmware and powers the board on, and
Ctrl-C in its terminal powers the board off again."""

import os
import re
import signal
import subprocess
from pathlib import Path

from vornvm.waiting import wait_until

ROOT = Path(__file__).resolve().parents[2]
BOARD_DONE = re.compile(r"^vorn-board: post services (present|absent)$", re.MULTILINE)
DRIVER_STARTED = re.compile(r"^Vorn setup: setup data with \d+ pages", re.MULTILINE)
# A build that has nothing to do, and a power-on.
START_UP_SECONDS = 300


def test_scripts_run_builds_and_powers_the_board_on_and_ctrl_c_powers_it_off(tmp_path):
    trace = tmp_path / "trace.log"
    run = subprocess.Popen([str(ROOT / "scripts" / "run"), "--headless", "--state", str(tmp_path)],
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                           start_new_session=True)

    def still_running():
        if run.poll() is not None:
            raise AssertionError(f"scripts/run ended with {run.returncode}:\n{run.stdout.read()}")

    try:
        wait_until(lambda: trace.is_file() and BOARD_DONE.search(trace.read_text(errors="replace")),
                   timeout=START_UP_SECONDS, what="the board's last start-up line", alive=still_running)
    finally:
        if run.poll() is None:
            # Ctrl-C reaches every process of the terminal's group: QEMU powers off, the script waits.
            os.killpg(run.pid, signal.SIGINT)
        output, _ = run.communicate(timeout=120)
    assert run.returncode == 0, output
    assert DRIVER_STARTED.search(trace.read_text(errors="replace"))
    assert re.search(r"display on VNC at 127\.0\.0\.1:\d+", output), output
    assert (tmp_path / "vars.fd").is_file() and (tmp_path / "disk.img").is_file()  # kept for the next run
