"""Other drivers' forms in setup: at setup entry the engine parses the board's form set and every
form set the emulator's firmware publishes (its network ones need a NIC), evaluates their
conditions, and reads the values of their buffer stores through their Config Access; the trace
reports each. A visit to setup without an edit changes no byte of "Setup"."""

import re
from vornvm.variables import SETUP_VARIABLE as SETUP_GUID
from vornvm import variables

WAIT = r"^Vorn setup: POST wait (\d+)\.(\d) s$"
SETUP_SHOWN = r"^Vorn setup: graphical setup shown$"
FORM_SET = (r"^Vorn setup: form set ([0-9A-F-]{36}) parsed: (\d+) pages, (\d+) controls, "
            r"(\d+) conditions \((\d+) hidden, (\d+) greyed\)$")
CONFIG_ACCESS = r"^Vorn setup: (\S+) of ([0-9A-F-]{36}) through Config Access: (\d+) bytes ([0-9a-f]*)$"
MALFORMED = r"^Vorn setup: skipped the malformed forms"
BOOTED = r"^vorn-target: booted as (\S+) with (\d+) bytes of load options$"

BOARD_FORM_SET = str(variables.BOARD_FORM_SET).upper()
# The board's form set and the emulator's own: platform, RAM disk, Secure Boot, TLS, and with a
# NIC iSCSI, VLAN, IPv4, IPv6 and HTTP boot.
AT_LEAST_FORM_SETS = 10


def shows_rows(shot):
    """Text in the rows' area of the start form."""
    image = shot.convert("L")
    pixels = image.load()
    return sum(1 for y in range(0, 466, 2) for x in range(0, 837, 2) if pixels[x, y] > 100) > 200


def nic_arguments():
    return ["-nic", "user,model=virtio-net-pci"]


def matches(machine, pattern):
    return [m for m in (re.search(pattern, line) for line in machine.trace.lines()) if m]


def enter_setup(machine):
    wait = machine.wait_for_trace(WAIT, timeout=120)
    machine.press("del")
    return machine.wait_for_trace(SETUP_SHOWN, since=wait.index, timeout=180)


def test_every_form_set_parses_and_its_conditions_and_values_are_read(make_machine):
    machine = make_machine(extra_args=nic_arguments())
    machine.power_on()
    enter_setup(machine)
    form_sets = {m.group(1): [int(n) for n in m.groups()[1:]] for m in matches(machine, FORM_SET)}
    lines = "\n".join(machine.trace.lines())
    assert not matches(machine, MALFORMED), lines
    assert len(form_sets) >= AT_LEAST_FORM_SETS, lines
    pages, controls, conditions, hidden, _ = form_sets[BOARD_FORM_SET]
    assert pages >= 11 and controls > 50
    # The board's hidden questions, at least, are conditions that evaluate to hidden.
    assert conditions > 0 and hidden > 0
    assert all(p > 0 for p, *_ in form_sets.values()), lines
    assert sum(c for _, _, c, _, _ in form_sets.values()) > conditions, "other drivers' conditions too"

    # A value of the emulator's own, handed over by its driver's Config Access.
    read = matches(machine, CONFIG_ACCESS)
    assert read, lines
    assert any(m.group(2) != BOARD_FORM_SET and int(m.group(3)) > 0 for m in read), lines


def test_a_setup_visit_without_an_edit_changes_no_byte_of_setup(machine):
    machine.power_on()
    machine.wait_for_trace(BOOTED, timeout=180)
    machine.power_off()
    before = machine.nvram.get("Setup", SETUP_GUID)
    assert before is not None and len(before) == 439

    # Setup opens: the forms are parsed, the drivers asked for their values at form open and
    # retrieve, and the start form is drawn. Then the plug is pulled.
    machine.trace.path.unlink()  # the second start's trace alone
    machine.power_on()
    enter_setup(machine)
    machine.wait_for_screen(shows_rows, what="the start form's rows")
    machine.power_off()
    assert machine.nvram.get("Setup", SETUP_GUID) == before
