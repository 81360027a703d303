"""The deepest use of the boot-service stack on the firmware, along the main road and its screens:
setup entered, the dashboard shown, the save's reset, and the boot that follows.
The driver reports the figure before each reset and boot; it must leave at least half the stack
(UEFI gives boot services no less than 128 KiB)."""

from conftest import BOOTED, POST_WAIT, SETUP_SHOWN, TAB_SHOWN, dialog_shown, settled

DEPTH = r"^Vorn setup: deepest stack (\d+) of (\d+) bytes \((\d+) since entry\) before the (reset|boot)$"
DASHBOARD_SHOWN = r"^Vorn setup: dashboard shown, (\d+) boot options listed$"
ADVANCED_BACK = r"^Vorn setup: back to the Advanced mode$"
SUMMARY = r"^Vorn setup: save summary of (\d+) changes$"
SAVED = r"^Vorn setup: settings saved, the system resets$"
LEAST_STACK = 128 * 1024


def depth_of(line):
    deepest, size, since_entry, moment = line.match.groups()
    return int(deepest), int(size), int(since_entry), moment


def test_the_deepest_stack_leaves_half_of_it_free_along_the_main_road(machine):
    machine.power_on()
    wait = machine.wait_for_trace(POST_WAIT)
    machine.press("del")
    machine.wait_for_trace(SETUP_SHOWN, since=wait.index)
    machine.wait_for_trace(TAB_SHOWN, since=wait.index)
    settled(machine)
    mark = machine.trace.mark()
    machine.press("f7")
    machine.wait_for_trace(DASHBOARD_SHOWN, since=mark)
    machine.press("f7")
    machine.wait_for_trace(ADVANCED_BACK, since=mark)
    settled(machine)
    machine.press("f10")
    summary = machine.wait_for_trace(SUMMARY, since=mark)
    machine.wait_for_screen(dialog_shown, what="the save summary")
    machine.press("enter")
    machine.wait_for_trace(SAVED, since=summary.index)
    reset = machine.wait_for_trace(DEPTH, since=summary.index)
    booted = machine.wait_for_trace(BOOTED, since=reset.index)
    boot = machine.trace.find(DEPTH, since=reset.index + 1)
    assert boot is not None and boot.index < booted.index

    for line, moment in ((reset, "reset"), (boot, "boot")):
        deepest, size, since_entry, said = depth_of(line)
        print(f"stack before the {said}: deepest {deepest} of {size} bytes, {since_entry} since the driver's entry")
        assert said == moment
        assert size >= LEAST_STACK
        assert since_entry < deepest < size // 2
