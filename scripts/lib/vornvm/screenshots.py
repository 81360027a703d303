"""`scripts/screenshots`: a tour of every screen and dialog of setup, in one language, saved as PNG
files into one folder.

    python3 -m vornvm.screenshots --language de-DE --out build/screenshots/de-DE

The board is powered on in QEMU, F8 at POST opens the boot menu, whose last row enters setup; the
language is chosen from the language list, and each screen is opened with the keys or clicks a
person would use: every tab, the dialogs of the hot keys and of the top and bottom bars, the pinned
items editor, the fan page, the dashboard with its boot menu, and a page and a one-of list. A screen
is saved once it has stopped changing (the live readings, the clock and the dashboard's animations
aside), and each dialog is closed again before the next one opens.
"""

from __future__ import annotations

import argparse
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path

from PIL import ImageChops

from .machine import Machine, MachineConfig, MachineError
from .waiting import WaitTimeout

LANGUAGES = ["en-US", "fr-FR", "zh-cht", "chs", "ja-JP", "de-DE", "es-ES", "ru-RU", "ko-KR"]

WAIT = r"^Vorn setup: POST wait (\d+)\.(\d) s$"
SETUP_SHOWN = r"^Vorn setup: graphical setup shown$"
TAB_SHOWN = r"^Vorn setup: tab of form (\d+) shown with (\d+) rows$"
PAGE_SHOWN = r"^Vorn setup: page of form (\d+) shown with (\d+) rows$"
MENU_CHOICE = r"^Vorn setup: boot menu chose (entry (\d+)|setup)$"
DASHBOARD_SHOWN = r"^Vorn setup: dashboard shown, (\d+) boot options listed$"
ADVANCED_BACK = r"^Vorn setup: back to the Advanced mode$"
POPUP_SHOWN = r"^Vorn setup: boot menu popup with (\d+) rows$"

# What moves on its own: the monitor panel's readings and the clock; on the dashboard, its readings,
# fan charts and animations too.
LIVE_BOXES = [(844, 80, 1024, 688), (18, 43, 188, 79)]
DASHBOARD_LIVE_BOXES = [(0, 0, 1024, 80), (0, 78, 726, 690), (727, 78, 1024, 310), (0, 688, 1024, 768)]
SETTLE_TIMEOUT = 60
STILL_SECONDS = 1.5
TICKING_AREA = 120 * 30  # pixels: a time value in a row
MOST_TABS = 16
LANGUAGE_BUTTON = (268, 58)  # the top bar's language button
START_TAB = (253, 95)  # the tab of the start form
START_FORM = 10004  # the form of the start tab, Main
FAQ_BUTTON = (380, 720)  # the bottom bar's "Search on FAQ"
POINTER_AT_REST = (1020, 764)  # the bottom right corner, over the version line
MOST_MENU_ROWS = 32
CLICK_ATTEMPTS, CLICK_WAIT = 3, 15  # seconds a click is given to show its effect before another


@dataclass
class Dialog:
    """A dialog opened over the start tab with some keys or a click, and closed with other keys."""
    name: str
    open_keys: list[str] = field(default_factory=list)
    click: tuple[int, int] | None = None
    close_keys: list[str] = field(default_factory=lambda: ["esc"])


# Over the Advanced frame's first tab, focus on the tab bar.
DIALOGS = [
    Dialog("dialog_save_and_exit", ["f10"]),
    Dialog("dialog_load_previous", ["f2"]),
    Dialog("dialog_load_defaults", ["f5"]),
    Dialog("dialog_help", ["f1"]),
    Dialog("dialog_exit_without_saving", ["esc"]),
    Dialog("screen_pinned_items", ["f3"]),
    Dialog("screen_fans", ["f6"]),
    Dialog("dialog_language_list", click=LANGUAGE_BUTTON),
    Dialog("dialog_hot_keys", click=(690, 58)),
    Dialog("dialog_date_and_time", click=(128, 60)),
    Dialog("dialog_last_modified", click=(75, 720)),
    Dialog("dialog_one_of_list", click=(675, 441)),  # the start tab's last row, System Language
]


def blank_boxes(shot, boxes):
    image = shot.convert("RGB")
    for box in boxes:
        image.paste((0, 0, 0), box)
    return image


def same_screen(first, second, boxes=LIVE_BOXES) -> bool:
    """Alike but for a small box: a clock ticking in a row (the system time) is not a change."""
    box = ImageChops.difference(blank_boxes(first, boxes), blank_boxes(second, boxes)).getbbox()
    return box is None or (box[2] - box[0]) * (box[3] - box[1]) <= TICKING_AREA


class Tour:
    def __init__(self, machine: Machine, out: Path):
        self.machine = machine
        self.out = out
        self.saved: list[str] = []

    def settled(self, boxes=LIVE_BOXES):
        """The screen once it has stood still, the live boxes aside, for a while: a page slide or
        a dialog's fade can hold one frame for several shots on an emulated machine."""
        first = [self.machine.screenshot(), time.monotonic()]

        def still(shot):
            if not same_screen(first[0], shot, boxes):
                first[:] = [shot, time.monotonic()]
                return False
            return time.monotonic() - first[1] >= STILL_SECONDS

        return self.machine.wait_for_screen(still, timeout=SETTLE_TIMEOUT, what="the screen to stand still")

    def save(self, name: str, shot=None, boxes=LIVE_BOXES) -> None:
        shot = shot if shot is not None else self.settled(boxes)
        shot.save(self.out / f"{name}.png")
        self.saved.append(name)
        print(f"screenshots: {name}", flush=True)

    def changed_from(self, before, timeout=SETTLE_TIMEOUT, boxes=LIVE_BOXES):
        return self.machine.wait_for_screen(lambda shot: not same_screen(before, shot, boxes),
                                            timeout=timeout, what="the screen to change")

    def press_for_trace(self, key: str, pattern: str):
        mark = self.machine.trace.mark()
        self.machine.press(key)
        return self.machine.wait_for_trace(pattern, since=mark)

    def enter_setup(self) -> None:
        """Through the boot menu that F8 opens at POST: its last row enters setup."""
        wait = self.machine.wait_for_trace(WAIT, timeout=180)
        # The POST screen counts down: it never stands still.
        post = self.machine.screenshot()
        self.save("post", post)
        self.machine.press("f8")
        self.changed_from(post, boxes=[])
        self.save("dialog_boot_menu", boxes=[])
        self.to_last_menu_row()
        mark = self.machine.trace.mark()
        self.machine.press("ret")
        choice = self.machine.wait_for_trace(MENU_CHOICE, since=mark)
        if choice.match.group(1) != "setup":
            raise MachineError("the boot menu's last row booted a device instead of entering setup")
        self.machine.wait_for_trace(SETUP_SHOWN, since=wait.index, timeout=180)
        self.settled()

    def to_last_menu_row(self) -> None:
        """Up from the first row wraps round to the last; a menu that does not wrap is walked down
        until the focus stops moving."""
        first = self.settled(boxes=[])
        self.machine.press("up")
        try:
            self.changed_from(first, timeout=10, boxes=[])
            return
        except WaitTimeout:
            pass
        for _ in range(MOST_MENU_ROWS):
            shown = self.settled(boxes=[])
            self.machine.press("down")
            try:
                self.changed_from(shown, timeout=10, boxes=[])
            except WaitTimeout:
                return

    def choose_language(self, language: str) -> None:
        """Through the top bar's language button and the list it opens, as a person would: the
        emulator's firmware puts back a "PlatformLang" it does not list at each start."""
        self.click_for_change(LANGUAGE_BUTTON, self.settled())
        self.settled()
        if language == LANGUAGES[0]:
            self.machine.press("esc")
            self.settled()
            return
        for _ in range(LANGUAGES.index(language)):
            shown = self.machine.screenshot()
            self.machine.press("down")
            self.changed_from(shown)
        shown = self.machine.screenshot()
        self.machine.press("ret")
        self.changed_from(shown)
        self.settled()

    def click_for_trace(self, point: tuple[int, int], pattern: str):
        """A click and the trace line it brings. Input that comes while the screen renders is
        dropped, and the clock renders every second: a click that brought nothing is made again."""
        for attempt in range(CLICK_ATTEMPTS):
            mark = self.machine.trace.mark()
            self.machine.click(*point)
            try:
                return self.machine.wait_for_trace(pattern, since=mark,
                                                   timeout=CLICK_WAIT if attempt + 1 < CLICK_ATTEMPTS else 60)
            except WaitTimeout:
                if attempt + 1 == CLICK_ATTEMPTS:
                    raise

    def click_for_change(self, point: tuple[int, int], before) -> None:
        """A click and the change it brings to the screen, made again as click_for_trace is."""
        for attempt in range(CLICK_ATTEMPTS):
            self.machine.click(*point)
            self.machine.move_to(*POINTER_AT_REST)
            try:
                self.changed_from(before, timeout=CLICK_WAIT if attempt + 1 < CLICK_ATTEMPTS else SETTLE_TIMEOUT)
                return
            except WaitTimeout:
                if attempt + 1 == CLICK_ATTEMPTS:
                    raise

    def back_to_start_tab(self) -> None:
        """A click on the start tab gives the tab bar the focus again after the top bar had it."""
        self.click_for_trace(START_TAB, TAB_SHOWN)
        # A pointer left over a tab keeps that tab hovered, and the arrow keys would move on from
        # it each time; out of the way, it also hides nothing in the pictures.
        self.machine.move_to(*POINTER_AT_REST)
        self.settled()

    def next_tab(self, key: str) -> int:
        """The form of the tab that the key shows."""
        mark = self.machine.trace.mark()
        self.machine.press(key)
        return int(self.machine.wait_for_trace(TAB_SHOWN, since=mark).match.group(1))

    def tabs(self) -> None:
        """Every tab, as the keys reach them: Right from the start tab, round the end of the bar
        (which wraps) and through the tabs it hides, until the start tab comes again."""
        seen: list[int] = [START_FORM]
        self.save(f"tab_1_form_{START_FORM}")
        for _ in range(MOST_TABS):
            self.settled()
            tab = self.next_tab("right")
            if tab in seen:
                if tab != START_FORM:
                    print(f"screenshots: Right came back to form {tab}, not to the start tab", file=sys.stderr)
                break
            seen.append(tab)
            self.save(f"tab_{len(seen)}_form_{tab}")
        self.back_to_start_tab()

    def dialogs(self) -> None:
        for dialog in DIALOGS:
            before = self.settled()
            try:
                if dialog.click is not None:
                    self.click_for_change(dialog.click, before)
                else:
                    self.machine.press(*dialog.open_keys)
                    self.changed_from(before)
            except WaitTimeout:
                print(f"screenshots: {dialog.name}: nothing opened", file=sys.stderr)
                continue
            self.save(dialog.name)
            self.machine.press(*dialog.close_keys)
            if not same_screen(before, self.settled()):
                print(f"screenshots: {dialog.name}: the start tab did not come back", file=sys.stderr)
                self.back_to_start_tab()

    def dashboard(self) -> None:
        """F7 shows the dashboard; F8 there opens its boot menu, Esc closes it, F7 goes back."""
        before = self.settled()
        mark = self.machine.trace.mark()
        self.machine.press("f7")
        self.machine.wait_for_trace(DASHBOARD_SHOWN, since=mark)
        # Most of the dashboard moves: wait for it to be drawn before waiting for the rest to stand.
        self.changed_from(before)
        shown = self.settled(DASHBOARD_LIVE_BOXES)
        self.save("screen_dashboard", shown)
        mark = self.machine.trace.mark()
        self.machine.press("f8")
        try:
            self.machine.wait_for_trace(POPUP_SHOWN, since=mark, timeout=20)
            self.save("dialog_dashboard_boot_menu", boxes=DASHBOARD_LIVE_BOXES)
            self.machine.press("esc")
            self.settled(DASHBOARD_LIVE_BOXES)
        except WaitTimeout:
            print("screenshots: the dashboard's boot menu did not open", file=sys.stderr)
        mark = self.machine.trace.mark()
        self.machine.press("f7")
        self.machine.wait_for_trace(ADVANCED_BACK, since=mark)
        self.back_to_start_tab()

    def faq(self) -> None:
        """The FAQ popup of the bottom bar, which stands while the pointer is over its button; last,
        since the pointer stays there."""
        before = self.settled()
        self.machine.move_to(*FAQ_BUTTON)
        try:
            self.changed_from(before, timeout=CLICK_WAIT)
            self.save("dialog_faq")
        except WaitTimeout:
            print("screenshots: the FAQ popup did not open", file=sys.stderr)

    def sub_pages(self) -> None:
        """The first row's page of the start tab."""
        before = self.settled()
        self.machine.press("down")
        try:
            self.changed_from(before, timeout=20)
        except WaitTimeout:
            print("screenshots: Down on the start tab moved nothing", file=sys.stderr)
            return
        mark = self.machine.trace.mark()
        self.machine.press("ret")
        try:
            shown = self.machine.wait_for_trace(PAGE_SHOWN, since=mark, timeout=20)
            self.save(f"page_form_{shown.match.group(1)}")
            self.machine.press("esc")
            self.machine.wait_for_trace(PAGE_SHOWN, since=shown.index)
        except WaitTimeout:
            # The first row opens a dialog rather than a page.
            self.save("dialog_first_row")
            self.machine.press("esc")
        self.settled()


def run_tour(language: str, out: Path, state: Path | None) -> list[str]:
    out.mkdir(parents=True, exist_ok=True)
    machine = Machine(MachineConfig(state_dir=state))
    try:
        machine.power_on()
        tour = Tour(machine, out)
        tour.enter_setup()
        try:
            tour.choose_language(language)
        except WaitTimeout:
            print(f"screenshots: {language}: the language list did not take the choice; "
                  "the pictures show the language setup started in", file=sys.stderr)
            machine.press("esc")
            tour.settled()
        tour.back_to_start_tab()
        tour.tabs()
        tour.dialogs()
        tour.dashboard()
        tour.sub_pages()
        tour.faq()
        return tour.saved
    finally:
        try:
            if machine.running:
                machine.screenshot().save(out / "last.png")
        except Exception:  # the machine may be what broke
            pass
        machine.close()


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser(prog="scripts/screenshots",
                                     description="Save a screenshot of every screen and dialog of setup.")
    parser.add_argument("--language", action="append", choices=LANGUAGES, metavar="CODE",
                        help=f"one of {', '.join(LANGUAGES)}; repeat for more (default en-US)")
    parser.add_argument("--out", type=Path, default=Path("build/screenshots"),
                        help="the folder; each language gets a folder of its own inside it")
    options = parser.parse_args(arguments)
    failed = 0
    for language in options.language or ["en-US"]:
        folder = options.out / language
        try:
            saved = run_tour(language, folder, None)
            print(f"screenshots: {language}: {len(saved)} pictures in {folder}")
        except (MachineError, WaitTimeout) as error:
            print(f"screenshots: {language}: {error}", file=sys.stderr)
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
