"""Tooltips: the pointer over a button of the Advanced frame's top bar shows its tooltip in a white
box below the pointer, whole and readable; the pointer leaving hides it again."""

from conftest import enter_setup, settled

AWAY = (400, 650)
WHITE = (255, 255, 255)
# The top bar's buttons, at their centres: each tooltip stands 32 pixels below the pointer.
BUTTONS = {"hot keys": (690, 58), "fan page": (541, 58)}
BELOW = 32


def tag_box(shot, pointer):
    """The white box below the pointer: its left, top, right and bottom, found from its top-left corner."""
    x, y = pointer[0], pointer[1] + BELOW
    if shot.getpixel((x + 2, y + 2))[:3] != WHITE:
        return None
    right, bottom = x + 2, y + 2
    while right + 1 < shot.width and shot.getpixel((right + 1, y + 2))[:3] == WHITE:
        right += 1
    while bottom + 1 < shot.height and shot.getpixel((x + 2, bottom + 1))[:3] == WHITE:
        bottom += 1
    return (x, y, right + 1, bottom + 1)


def dark_text_in(shot, box) -> bool:
    region = shot.crop(box).convert("L")
    return min(region.getdata()) < 0x40


def test_top_bar_buttons_show_their_tooltips_while_the_pointer_is_over_them(machine):
    machine.power_on()
    enter_setup(machine)
    machine.move_to(*AWAY)
    settled(machine)
    for name, pointer in BUTTONS.items():
        machine.move_to(*pointer)
        shot = machine.wait_for_screen(lambda shot: tag_box(shot, pointer) is not None, what=f"the {name} tooltip")
        shot = settled(machine, box=(0, 60, 1024, 140))
        shot.save(machine.screenshot_path(f"tooltip_{name.replace(' ', '_')}"))
        box = tag_box(shot, pointer)
        assert box is not None
        width, height = box[2] - box[0], box[3] - box[1]
        assert width >= 115 and 20 <= height <= 40, f"the {name} box is {width} x {height}"
        assert box[2] <= 1024, "the box stays on the screen"
        inside = (box[0] + 3, box[1] + 3, box[2] - 3, box[3] - 3)
        assert dark_text_in(shot, inside), "the text is drawn in the box"
        # The text ends inside the box: its last column is white again.
        assert all(shot.getpixel((box[2] - 2, y))[:3] == WHITE for y in range(box[1] + 1, box[3] - 1))

        machine.move_to(*AWAY)
        machine.wait_for_screen(lambda shot: tag_box(shot, pointer) is None, what=f"the {name} tooltip to go")
