"""The setup password at POST: with a user password set, the POST screen asks for it before
anything boots; the right one lets the boot go on, and three wrong ones halt the machine."""

import re
from pathlib import Path
from vornvm.variables import ENGINE_VARIABLE

NON_VOLATILE, BOOT_SERVICE, RUNTIME = 0x1, 0x2, 0x4
FIELD_CHARACTERS = 20
QUIET_BOOT_SCALED = 2

ASKED = r"^Vorn setup: setup password asked for$"
WRONG = r"^Vorn setup: wrong setup password, (\d) tries left$"
ACCEPTED = r"^Vorn setup: setup password accepted, access level (\d)$"
HALTED = r"^Vorn setup: wrong password, the system is halted$"
BOOTING = r"^Vorn setup: booting Boot([0-9a-f]{4})$"
BOOTED = r"^vorn-target: booted as (\S+)"

SETTINGS = Path(__file__).resolve().parents[2] / "core" / "platform" / "platform_settings.h"


def multiplier() -> int:
    found = re.search(r"kPasswordMultiplier = (0x[0-9A-Fa-f]+);", SETTINGS.read_text())
    assert found, "the multiplier setting"
    return int(found.group(1), 16)


def encoded_field(password: str) -> bytes:
    """A stored password: upper-cased, each character XORed with its position times the multiplier."""
    m = multiplier()
    field = b""
    for position in range(1, FIELD_CHARACTERS + 1):
        c = ord(password[position - 1].upper()) if position <= len(password) else 0
        field += ((c ^ (position * m)) & 0xFFFF).to_bytes(2, "little")
    return field


def engine_variable(user: str) -> bytes:
    return encoded_field(user) + bytes(2 * FIELD_CHARACTERS) + bytes([QUIET_BOOT_SCALED])


def set_user_password(machine, password: str, attributes: int = NON_VOLATILE | BOOT_SERVICE) -> None:
    machine.nvram.set("ZOLWVKSetup", ENGINE_VARIABLE, engine_variable(password), attributes)


def test_the_user_password_is_asked_for_and_the_right_one_boots(machine):
    # Stored as an older firmware left it, readable by the operating system.
    set_user_password(machine, "Vorn1", NON_VOLATILE | BOOT_SERVICE | RUNTIME)
    machine.power_on()
    asked = machine.wait_for_trace(ASKED)
    machine.type_text("vorn1")
    machine.press("ret")
    accepted = machine.wait_for_trace(ACCEPTED, since=asked.index)
    assert accepted.match.group(1) == "2", "a lone user password grants full access"
    machine.wait_for_trace(BOOTED, since=accepted.index)
    machine.power_off()
    stored = machine.nvram.find("ZOLWVKSetup", ENGINE_VARIABLE)
    assert stored.data == engine_variable("Vorn1")
    assert stored.attributes == NON_VOLATILE | BOOT_SERVICE, "the passwords are out of the operating system's reach"


def test_three_wrong_passwords_halt_the_machine(machine):
    set_user_password(machine, "Vorn1")
    machine.power_on()
    since = machine.wait_for_trace(ASKED).index
    for left in (2, 1, 0):
        machine.type_text("wrong")
        machine.press("ret")
        wrong = machine.wait_for_trace(WRONG, since=since)
        assert int(wrong.match.group(1)) == left
        since = wrong.index + 1
        if left:
            machine.press("ret")  # the "Invalid Password" message waits for Enter
    halted = machine.wait_for_trace(HALTED, since=since)
    before = machine.trace.lines()[: halted.index + 1]
    assert not any(re.match(BOOTING, line) for line in before), "nothing booted"
    assert machine.running
