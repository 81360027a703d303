"""F12 in setup saves the screen on the USB drive: the BMP file, read back on the host, holds the
screen as it was when the key was pressed."""

import io

from PIL import Image, ImageChops

from conftest import read_usb_file

SHOWN = r"^Vorn setup: graphical setup shown$"
SAVED = r"^Vorn setup: screen capture saved as (fs\d+:\\)(\d{12}\.BMP)$"
WAIT = r"^Vorn setup: POST wait (\d+)\.(\d) s$"
PANEL = (0x2B, 0x2C, 0x2D)


def panel_shown(shot):
    image = shot.convert("RGB")
    row = [image.getpixel((x, 300)) for x in range(0, image.size[0], 16)]
    return sum(1 for p in row if all(abs(a - b) <= 6 for a, b in zip(p, PANEL))) > len(row) // 2


def setup_drawn(shot):
    """The tab bar's texts are on the screen (the page before it is black)."""
    image = shot.convert("RGB")
    return not panel_shown(shot) and sum(1 for x in range(0, 800, 2) if max(image.getpixel((x, 95))) > 0x80) > 20


def test_f12_saves_the_screen_as_a_bmp_on_the_usb_drive(make_machine, tmp_path):
    usb = tmp_path / "usb"
    usb.mkdir()
    (usb / "README.TXT").write_text("a drive for screen captures\n")
    machine = make_machine(usb_dir=usb)
    machine.power_on()
    machine.wait_for_trace(WAIT)
    machine.press("del")
    shown = machine.wait_for_trace(SHOWN, timeout=120)
    before = machine.wait_for_screen(setup_drawn, what="setup")
    machine.press("f12")
    machine.wait_for_screen(panel_shown, what="the drive chooser")
    machine.screenshot("chooser")
    machine.press("ret")
    saved = machine.wait_for_trace(SAVED, since=shown.index)
    machine.wait_for_screen(panel_shown, what="Screen Capture Successfully")
    machine.screenshot("saved")
    machine.press("ret")
    machine.wait_for_screen(lambda shot: not panel_shown(shot), what="setup again")
    machine.power_off()

    bmp = read_usb_file(machine.paths.usb, saved.match.group(2))
    picture = Image.open(io.BytesIO(bmp)).convert("RGB")
    assert picture.size == (1024, 768)
    assert bmp[:2] == b"BM" and int.from_bytes(bmp[2:6], "little") == 54 + 4 * 1024 * 768
    # The screen as it was at F12 (the clock may have moved a minute on: compare the rest).
    difference = ImageChops.difference(picture, before.convert("RGB"))
    changed = sum(1 for p in difference.getdata() if max(p) > 8)
    assert changed < 1024 * 768 // 200, f"{changed} pixels differ from the screen"

