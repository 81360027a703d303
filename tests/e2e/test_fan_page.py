"""The fan page: F6 opens it from the Advanced mode; Manual, a dragged point and Apply reprogram
the simulated fan, whose speed follows the new curve; Undo puts the points back; Optimize All has
the board calibrate the fans; the applied curve is still there after saving and a reset; and a profile
chosen from the dashboard shows on the dashboard's own fan chart."""

import uuid

from PIL import ImageChops
from vornvm.waiting import WaitTimeout

from test_dashboard import dashboard_drawn
from vornvm.variables import SETUP_VARIABLE as SETUP_GUID

ENTERING_SETUP = r"^Vorn setup: entering setup$"
SETUP_SHOWN = r"^Vorn setup: graphical setup shown$"
WAIT = r"^Vorn setup: POST wait (\d+)\.(\d) s$"
TAB_SHOWN = r"^Vorn setup: tab of form (\d+) shown with (\d+) rows$"
FAN_PAGE = r"^Vorn setup: fan page shown$"
APPLIED = r"^Vorn setup: fan 14 mode (\d+) applied, (\d+) RPM$"
CALIBRATED = r"^vorn-board: fans calibrated$"
OPTIMIZED = r"^Vorn setup: fans optimized, records reloaded$"
SUMMARY = r"^Vorn setup: save summary of (\d+) changes$"
SAVED = r"^Vorn setup: settings saved, the system resets$"

CALIBRATION_GUID = uuid.UUID("948343AC-A700-4FAB-91C1-AC27C16A0CC3")
MANUAL = 3
PROFILE_BYTE, D1_PERCENT_BYTE = 1, 0x0D  # "ZFan", the processor fan

CHART = (325, 244, 840, 510)
BUTTONS = (325, 650, 575, 685)
AWAY = (960, 640)
SCREEN = (0, 0, 1024, 768)
PANEL_PIXEL, PANEL_COLOUR = (600, 620), (0x2B, 0x2C, 0x2D)
PAGE_AREA = (0, 111, 837, 577)  # the Advanced page lists, beside the live monitor
MODES = (325, 530, 840, 562)
MANUAL_BUTTON = (792, 546)
APPLY_BUTTON = (515, 667)
UNDO_BUTTON = (385, 667)
OPTIMIZE_ALL = (197, 255)
# Point 1 of the seeded Manual curve (40 °C, 35 %), at its centre.
POINT_1 = (533, 414)


def differs(before, after, box) -> bool:
    return ImageChops.difference(before.crop(box), after.crop(box)).getbbox() is not None


def settled(machine, box=CHART):
    previous = [machine.screenshot()]

    def unchanged(shot):
        same = not differs(previous[0], shot, box)
        previous[0] = shot
        return same

    return machine.wait_for_screen(unchanged, what="the chart to settle")


def fan_page_visible(shot) -> bool:
    return shot.getpixel(PANEL_PIXEL) == PANEL_COLOUR


def enter_and_press(machine, key, line, what):
    """Enters setup at the POST wait, then presses `key` until trace line `line` follows: again when
    a key came while the toolkit drew (it drops it) or the Advanced mode's first showing covered the
    page."""
    wait = machine.wait_for_trace(WAIT)
    machine.press("del")
    entering = machine.wait_for_trace(ENTERING_SETUP, since=wait.index)
    machine.wait_for_trace(SETUP_SHOWN, since=entering.index)
    machine.wait_for_trace(TAB_SHOWN, since=entering.index)
    for _ in range(4):
        settled(machine, PAGE_AREA)
        mark = machine.trace.mark()
        machine.press(key)
        try:
            return machine.wait_for_trace(line, since=mark, timeout=15)
        except WaitTimeout:
            continue
    raise AssertionError(f"{key} did not open {what}")


def open_fan_page(machine):
    enter_and_press(machine, "f6", FAN_PAGE, "the fan page")
    return machine.wait_for_screen(fan_page_visible, timeout=10, what="the fan page")


def press_and_drag(machine, start, end, baseline) -> bool:
    """Presses on the point, waits until it follows a first small move (the toolkit reads the
    tablet between its passes), then moves to `end` in small steps and releases there."""
    machine.move_to(*start)
    settled(machine, SCREEN)
    machine._button("left", True)
    step = 1 if end[1] > start[1] else -1
    machine.move_to(start[0], start[1] + 4 * step)
    try:
        machine.wait_for_screen(lambda shot: differs(baseline, shot, CHART), timeout=10, what="the point to follow")
    except WaitTimeout:
        machine._button("left", False)
        return False
    for y in range(start[1] + 4 * step, end[1] + step, 5 * step):
        machine.move_to(start[0], y)
    machine.move_to(*end)
    machine._button("left", False)
    return True


def drag_point(machine, start, end, baseline):
    """Drags a point until the curve changed and Undo and Apply came on."""
    def done(shot):
        return differs(baseline, shot, CHART) and differs(baseline, shot, BUTTONS)

    for _ in range(3):
        if not press_and_drag(machine, start, end, baseline):
            continue
        machine.move_to(*AWAY)
        try:
            return machine.wait_for_screen(done, timeout=15, what="the dragged curve")
        except WaitTimeout:
            machine.click(*end)  # the release was lost: press and release where the point is
            machine.move_to(*AWAY)
            try:
                return machine.wait_for_screen(done, timeout=15, what="the dragged curve")
            except WaitTimeout:
                continue
    raise AssertionError("the point did not follow the pointer")


def point_1_at(shot):
    """Where point 1 of the Manual curve is: the red curve runs flat at its duty left of it."""
    for y in range(CHART[1], CHART[3]):
        r, g, b = shot.getpixel((POINT_1[0] - 60, y))
        if r > 180 and g < 90 and b < 90:
            return (POINT_1[0], y)
    raise AssertionError("no Manual curve on the chart")


def click_away(machine, button):
    """Clicks once the screen is still and moves the pointer off the page's controls, so that it
    hides none of them."""
    machine.move_to(*button)
    settled(machine, SCREEN)
    machine.click(*button)
    machine.move_to(*AWAY)


def click_until(machine, button, done):
    """Clicks until `done()` answers (a click that came while the toolkit drew is dropped)."""
    for _ in range(3):
        click_away(machine, button)
        try:
            return done()
        except WaitTimeout:
            continue
    raise AssertionError(f"the click at {button} had no effect")


def apply_and_read(machine, button, mark):
    return click_until(machine, button, lambda: machine.wait_for_trace(APPLIED, since=mark, timeout=15))


def test_manual_curve_apply_undo_optimize_and_keep(machine):
    machine.power_on()
    open_fan_page(machine)
    shown = settled(machine)
    shown.save(machine.screenshot_path("fan_page"))

    mark = machine.trace.mark()
    manual = apply_and_read(machine, MANUAL_BUTTON, mark)
    machine.wait_for_screen(lambda shot: differs(shown, shot, MODES), what="Manual chosen")
    assert int(manual.match.group(1)) == MANUAL
    before_rpm = int(manual.match.group(2))
    before = settled(machine)
    before.save(machine.screenshot_path("fan_page_manual"))

    # Point 1 dragged up raises the duty the fan starts at: after Apply the fan turns faster.
    drag_point(machine, POINT_1, (POINT_1[0], POINT_1[1] - 100), before)
    dragged = settled(machine, BUTTONS)
    dragged.save(machine.screenshot_path("fan_page_dragged"))
    mark = machine.trace.mark()
    applied = apply_and_read(machine, APPLY_BUTTON, mark)
    assert int(applied.match.group(1)) == MANUAL
    assert int(applied.match.group(2)) > before_rpm + 300
    machine.wait_for_screen(lambda shot: not differs(before, shot, BUTTONS), what="Undo and Apply disabled")
    committed = settled(machine)
    committed.save(machine.screenshot_path("fan_page_applied"))

    # Undo puts a further drag back.
    applied_at = point_1_at(committed)
    drag_point(machine, applied_at, (applied_at[0], applied_at[1] + 80), committed)
    click_until(machine, UNDO_BUTTON, lambda: machine.wait_for_screen(
        lambda shot: not differs(committed, shot, BUTTONS), timeout=15, what="Undo and Apply disabled"))
    machine.wait_for_screen(lambda shot: not differs(committed, shot, CHART), what="the undone curve")

    mark = machine.trace.mark()
    click_until(machine, OPTIMIZE_ALL, lambda: machine.wait_for_trace(CALIBRATED, since=mark, timeout=15))
    machine.wait_for_trace(OPTIMIZED, since=mark)
    settled(machine).save(machine.screenshot_path("fan_page_optimized"))

    # Back on the Advanced page, F10 and Ok save; the machine resets.
    mark = machine.trace.mark()
    page = machine.screenshot()
    machine.press("esc")
    machine.wait_for_screen(lambda shot: differs(page, shot, CHART), what="the Advanced page again")
    machine.press("f10")
    summary = machine.wait_for_trace(SUMMARY, since=mark)
    machine.press("enter")
    machine.wait_for_trace(SAVED, since=summary.index)
    machine.wait_for_trace(WAIT, since=summary.index)
    machine.power_off()

    zfan = machine.nvram.get("ZFan", SETUP_GUID)
    assert zfan is not None and zfan[PROFILE_BYTE] == MANUAL
    assert zfan[D1_PERCENT_BYTE] > 35
    assert machine.nvram.get("FanCalibrateData", CALIBRATION_GUID) == bytes([18, 24])

    # The next start opens the page on the applied curve.
    machine.power_on()  # the trace starts afresh
    open_fan_page(machine)
    again = settled(machine)
    again.save(machine.screenshot_path("fan_page_after_reset"))
    # The stored percentages come back within a pixel of where the points were.
    assert abs(point_1_at(again)[1] - point_1_at(committed)[1]) <= 2


CHASSIS_APPLIED = r"^Vorn setup: fan 15 mode (\d+) applied, (\d+) RPM$"
HEADER_WRITE = r"^vorn-board: fan header control 0x(FEC3000[08]) set to 0x([0-9A-F]{8})$"
CHASSIS_BUTTON = (197, 355)
STANDARD_BUTTON = (372, 546)
# The switch's halves: a click on the half that shows the other type asks for it.
TYPE_SWITCH_DC, TYPE_SWITCH_PWM = (815, 214), (765, 214)
HEADER_LINE = 1 << 3


def test_chassis_fan_control_type_switch_reprograms_the_header_and_the_fan(machine):
    machine.power_on()
    open_fan_page(machine)
    page = settled(machine)
    click_until(machine, CHASSIS_BUTTON, lambda: machine.wait_for_screen(
        lambda shot: differs(page, shot, CHART), timeout=15, what="the chassis fan's chart"))
    chassis = settled(machine)
    chassis.save(machine.screenshot_path("fan_page_chassis"))

    mark = machine.trace.mark()
    before = int(click_until(machine, STANDARD_BUTTON, lambda: machine.wait_for_trace(
        CHASSIS_APPLIED, since=mark, timeout=15)).match.group(2))

    # The switch takes the header to the other control type: the board traces the header line
    # going on, and the fan, reprogrammed with the other type's curve, turns at another speed.
    chassis = settled(machine)
    mark = machine.trace.mark()
    after = click_until(machine, TYPE_SWITCH_DC, lambda: machine.wait_for_trace(CHASSIS_APPLIED, since=mark, timeout=15))
    writes = [line for line in machine.trace.lines()[mark:after.index] if "fan header control" in line]
    assert writes, "no write to the fan header's control lines"
    line = machine.trace.find(HEADER_WRITE, since=mark)
    assert line.match.group(1) == "FEC30000" and int(line.match.group(2), 16) & HEADER_LINE
    assert int(after.match.group(2)) != before
    # The chart shows the other type's curve.
    machine.wait_for_screen(lambda shot: differs(chassis, shot, CHART), timeout=15, what="the other type's curve")
    settled(machine).save(machine.screenshot_path("fan_page_chassis_switched"))

    # And back: the line goes off again and the speed returns.
    mark = machine.trace.mark()
    back = click_until(machine, TYPE_SWITCH_PWM, lambda: machine.wait_for_trace(CHASSIS_APPLIED, since=mark, timeout=15))
    line = machine.trace.find(HEADER_WRITE, since=mark)
    assert line.match.group(1) == "FEC30000" and not int(line.match.group(2), 16) & HEADER_LINE
    assert int(back.match.group(2)) != int(after.match.group(2))


DASHBOARD_SHOWN = r"^Vorn setup: dashboard shown, (\d+) boot options listed$"
CPU_APPLIED = r"^Vorn setup: fan 14 mode (\d+) applied, (\d+) RPM$"
TURBO = 2
TURBO_BUTTON = (582, 546)
DASHBOARD_FAN_CHART = (375, 470, 630, 640)  # the processor fan's curve
FAN_PAGE_AREA = (0, 111, 1024, 700)


def test_the_dashboards_fan_chart_follows_a_profile_chosen_on_the_fan_page(machine):
    machine.power_on()
    enter_and_press(machine, "f7", DASHBOARD_SHOWN, "the dashboard")
    machine.wait_for_screen(dashboard_drawn, what="the dashboard")
    dashboard = settled(machine, DASHBOARD_FAN_CHART)
    dashboard.save(machine.screenshot_path("dashboard_standard"))

    for _ in range(4):
        mark = machine.trace.mark()
        machine.press("f6")
        try:
            machine.wait_for_trace(FAN_PAGE, since=mark, timeout=15)
            break
        except WaitTimeout:
            settled(machine, DASHBOARD_FAN_CHART)
    machine.wait_for_screen(fan_page_visible, timeout=10, what="the fan page")
    # The dashboard's waves keep moving above the page: only the page's own area settles.
    mark = machine.trace.mark()
    for _ in range(3):
        machine.move_to(*TURBO_BUTTON)
        settled(machine, FAN_PAGE_AREA)
        machine.click(*TURBO_BUTTON)
        machine.move_to(*AWAY)
        try:
            turbo = machine.wait_for_trace(CPU_APPLIED, since=mark, timeout=15)
            break
        except WaitTimeout:
            continue
    assert int(turbo.match.group(1)) == TURBO

    settled(machine, CHART)
    machine.press("esc")
    machine.wait_for_screen(lambda shot: dashboard_drawn(shot) and not fan_page_visible(shot), what="the dashboard again")
    after = settled(machine, DASHBOARD_FAN_CHART)
    after.save(machine.screenshot_path("dashboard_turbo"))
    assert differs(dashboard, after, DASHBOARD_FAN_CHART), "the dashboard still draws the Standard curve"
