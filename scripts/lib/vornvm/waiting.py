"""Waiting for a condition with a deadline, never for a fixed time.

Every timeout is multiplied by VORN_TIMEOUT_SCALE (default 1), for slow or busy machines.
"""

from __future__ import annotations

import os
import time

POLL_INTERVAL = 0.1


class WaitTimeout(AssertionError):
    """A condition did not come true in time; an AssertionError so that pytest reports it plainly."""


def scaled(seconds: float) -> float:
    return seconds * float(os.environ.get("VORN_TIMEOUT_SCALE", "1"))


def wait_until(condition, timeout: float, what: str, interval: float = POLL_INTERVAL, alive=None):
    """Calls `condition` until it returns something true and returns that.

    `what` (a text, or a function giving one when the wait fails) says what was awaited. `alive`,
    when given, is called each round so that a machine that died fails the wait at once.
    """
    deadline = time.monotonic() + scaled(timeout)
    while True:
        result = condition()
        if result:
            return result
        if alive is not None:
            alive()
        if time.monotonic() > deadline:
            description = what() if callable(what) else what
            raise WaitTimeout(f"timed out after {scaled(timeout):.0f} s waiting for {description}")
        time.sleep(interval)
