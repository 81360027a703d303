"""The toolkit's resources on the real firmware: the test image build/firmware/toolkitdemo.efi runs
in place of the board and shows a view tree of labels in the nine languages of setup, drawn with a
font read through the file layer from its firmware volume, a PNG served by the board's picture
provider and decoded by the image cache, and the pointer picture."""

from pathlib import Path

TOOLKIT_DEMO = Path(__file__).resolve().parents[2] / "build" / "firmware" / "toolkitdemo.efi"

BACKGROUND = (0x1B, 0x20, 0x27)
# The picture's box and its four quadrants' colours (quadrants.svg).
PICTURE = (660, 60, 256, 256)
QUADRANTS = {(0.25, 0.25): (0xE5, 0x39, 0x35), (0.75, 0.25): (0x43, 0xA0, 0x47),
             (0.25, 0.75): (0x1E, 0x88, 0xE5), (0.75, 0.75): (0xFD, 0xD8, 0x35)}
LABELS = 9
ROW = (48, 60, 560, 56)  # the first label's box; the others follow one row lower each


def near(a, b, tolerance=6):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def test_labels_in_nine_scripts_and_a_png_are_shown(make_machine):
    machine = make_machine(firmware=TOOLKIT_DEMO)
    machine.power_on()
    shown = machine.wait_for_trace(r"^toolkitdemo: shown (\d+) labels, picture (\d+)x(\d+), cursor (\d+)x(\d+)$")
    assert shown.match.groups() == (str(LABELS), "64", "64", "32", "32"), machine.trace.lines()
    assert not machine.trace.find(r"font not loaded"), "the labels fell back to the embedded font"
    image = machine.screenshot("toolkit_resources")
    assert image.size == (1024, 768)

    left, top, width, height = PICTURE
    for (fx, fy), colour in QUADRANTS.items():
        at = (left + int(width * fx), top + int(height * fy))
        assert near(image.getpixel(at), colour), f"picture at {at}: {image.getpixel(at)}"

    x, y, w, h = ROW
    for row in range(LABELS):
        top_of_row = y + row * h
        ink = sum(1 for px in range(x, x + w, 2) for py in range(top_of_row, top_of_row + h, 2)
                  if not near(image.getpixel((px, py)), BACKGROUND, 10))
        assert ink > 150, f"label {row} shows almost nothing ({ink} pixels)"
