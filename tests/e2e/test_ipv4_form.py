"""Another driver's form that stores what is typed: through the emulator's IPv4 configuration form
(under "Device Configuration" on the Advanced tab) a fixed address is set, its driver saves it,
and after the reset the driver hands the address back when setup asks it for the form's values."""

from PIL import ImageChops

WAIT = r"^Vorn setup: POST wait (\d+)\.(\d) s$"
SETUP_SHOWN = r"^Vorn setup: graphical setup shown$"
TAB_SHOWN = r"^Vorn setup: tab of form (\d+) shown with (\d+) rows$"
PAGE_SHOWN = r"^Vorn setup: page of form (\d+) of ([0-9A-F-]{36}) shown with (\d+) rows$"
ENTERING_AGAIN = r"^Vorn setup: (POST wait|graphical setup shown)"

IPV4_FORM_SET = "9B942747-154E-4D29-A436-BF7100C8B53B"
IPV4_VALUES = (rf"^Vorn setup: IP4_CONFIG2_IFR_NVDATA of {IPV4_FORM_SET} through Config Access: (\d+) bytes "
               r"([0-9a-f]*)$")
ADVANCED_TAB = 10010
# The Advanced tab's rows before the form sets' rows (processor page, SATA mode, ErP), and the
# IPv4 form set's place among the emulator's, with a NIC.
ROWS_BEFORE_FORM_SETS = 3
IPV4_ROW = 8
ADDRESS, MASK, GATEWAY = "10.0.2.77", "255.255.255.0", "10.0.2.2"
PAGE_AREA = (0, 111, 837, 577)
DIALOG_PANEL = (256, 239, 768, 599)


def differs(before, after, box=PAGE_AREA) -> bool:
    return ImageChops.difference(before.crop(box), after.crop(box)).getbbox() is not None


def press_and_wait_for_change(machine, key, box=PAGE_AREA):
    before = machine.screenshot()
    machine.press(key)
    machine.wait_for_screen(lambda shot: differs(before, shot, box), what=f"the screen to change on {key}")


def enter_setup(machine, since=0):
    wait = machine.wait_for_trace(WAIT, timeout=120, since=since)
    machine.press("del")
    return machine.wait_for_trace(SETUP_SHOWN, since=wait.index, timeout=180)


def open_ipv4_form(machine):
    tab = machine.wait_for_trace(TAB_SHOWN)
    while int(tab.match.group(1)) != ADVANCED_TAB:
        mark = machine.trace.mark()
        machine.press("right")
        tab = machine.wait_for_trace(TAB_SHOWN, since=mark)
    for _ in range(1 + ROWS_BEFORE_FORM_SETS + IPV4_ROW):
        press_and_wait_for_change(machine, "down")
    mark = machine.trace.mark()
    machine.press("ret")
    shown = machine.wait_for_trace(PAGE_SHOWN, since=mark)
    assert shown.match.group(2) == IPV4_FORM_SET


def type_into_next_row(machine, text):
    press_and_wait_for_change(machine, "down")  # the focused edit box takes the keys
    before = machine.screenshot()
    machine.press("ret")
    machine.type_text(text)
    machine.wait_for_screen(lambda shot: differs(before, shot), what=f"{text} typed")
    machine.press("ret")


def utf16_hex(text):
    return text.encode("utf-16-le").hex()


def test_a_fixed_address_set_in_the_ipv4_form_is_there_after_a_reset(make_machine):
    machine = make_machine(extra_args=["-nic", "user,model=virtio-net-pci"])
    machine.power_on()
    enter_setup(machine)
    open_ipv4_form(machine)

    # "Configured" on brings the DHCP switch, left off; then the three addresses.
    press_and_wait_for_change(machine, "down")
    press_and_wait_for_change(machine, "ret")
    press_and_wait_for_change(machine, "down")
    for text in (ADDRESS, MASK, GATEWAY):
        type_into_next_row(machine, text)
    machine.screenshot("ipv4_typed")
    press_and_wait_for_change(machine, "down")  # the DNS servers stay empty
    press_and_wait_for_change(machine, "down")
    mark = machine.trace.mark()
    press_and_wait_for_change(machine, "ret", DIALOG_PANEL)  # "Save Changes and Exit" asks first
    machine.screenshot("ipv4_save_question")
    machine.press("ret")

    # The machine resets; setup asks the driver for the form's values again.
    again = machine.wait_for_trace(ENTERING_AGAIN, since=mark, timeout=180)
    if again.match.group(1) == "POST wait":
        enter_setup(machine, since=again.index)
    values = machine.wait_for_trace(IPV4_VALUES, since=mark)
    configured, dhcp, address = values.match.group(2)[0:2], values.match.group(2)[2:4], values.match.group(2)[4:]
    assert (configured, dhcp) == ("01", "00")
    assert address.startswith(utf16_hex(ADDRESS) + "0000")
