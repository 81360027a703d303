"""The driver's trace: the text written to the debug console port, read back from its log file."""

from __future__ import annotations

import re
from dataclasses import dataclass
from pathlib import Path

from .waiting import wait_until


@dataclass(frozen=True)
class TraceLine:
    index: int  # line number in the log, from 0
    text: str
    match: re.Match


class TraceLog:
    def __init__(self, path: Path):
        self.path = Path(path)

    def text(self) -> str:
        try:
            return self.path.read_bytes().decode("utf-8", "replace")
        except FileNotFoundError:
            return ""

    def lines(self) -> list[str]:
        """The complete lines written so far (a line still being written is left out)."""
        text = self.text()
        complete = text[:text.rfind("\n") + 1]
        return complete.splitlines()

    def mark(self) -> int:
        """A position to search after, such as the moment before a reset or a key press."""
        return len(self.lines())

    def find(self, pattern: str | re.Pattern, since: int = 0) -> TraceLine | None:
        """The first line at or after `since` that holds `pattern`, a regular expression."""
        expression = re.compile(pattern) if isinstance(pattern, str) else pattern
        for index, line in enumerate(self.lines()[since:], start=since):
            match = expression.search(line)
            if match:
                return TraceLine(index, line, match)
        return None

    def wait_for(self, pattern: str | re.Pattern, timeout: float, since: int = 0, alive=None) -> TraceLine:
        return wait_until(lambda: self.find(pattern, since),
                          timeout,
                          lambda: f"trace line /{getattr(pattern, 'pattern', pattern)}/\n{self.tail_text()}",
                          alive=alive)

    def tail_text(self, count: int = 15) -> str:
        tail = self.lines()[-count:]
        if not tail:
            return "(the trace is empty)"
        return "last trace lines:\n" + "\n".join("  " + line for line in tail)
