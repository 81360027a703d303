"""The language button opens the list of the board's nine languages; choosing one switches the
whole screen to it at once, and the choice is the platform language at the next start."""

from conftest import enter_setup, latest_tab, readme_image, region_differs, settled
from vornvm import GLOBAL_VARIABLE

LANGUAGE_BUTTON = (268, 58)
FIRST_LANGUAGE_ROW, ROW_PITCH = (240, 76), 22
LANGUAGES = ["en-US", "fr-FR", "zh-cht", "chs", "ja-JP", "de-DE", "es-ES", "ru-RU", "ko-KR"]
TAB_BAR = (40, 82, 800, 110)
LIST_BOX = (208, 67, 458, 367)
README_LANGUAGE = "ja-JP"


def choose_language(machine, code):
    before = settled(machine)
    machine.click(*LANGUAGE_BUTTON)
    machine.wait_for_screen(lambda shot: region_differs(before, shot, LIST_BOX), what="the language list")
    settled(machine, box=LIST_BOX)
    x, y = FIRST_LANGUAGE_ROW
    machine.click(x, y + ROW_PITCH * LANGUAGES.index(code))
    machine.wait_for_screen(lambda shot: region_differs(before, shot, TAB_BAR), what=f"the tabs in {code}")
    shot = settled(machine, box=(0, 0, 1024, 768))
    shot.save(machine.screenshot_path(f"language_{code}"))
    if code == README_LANGUAGE:
        readme_image(shot, f"language_{code}")
    return shot


def test_the_language_list_switches_the_screen(machine):
    machine.power_on()
    shown = enter_setup(machine)
    latest_tab(machine, shown.index)
    english = settled(machine, box=(0, 0, 1024, 768))
    shots = {code: choose_language(machine, code) for code in ["de-DE", "ru-RU", "ja-JP"]}
    # Each language draws its own tab titles.
    for code, shot in shots.items():
        assert region_differs(english, shot, TAB_BAR), code
    assert region_differs(shots["de-DE"], shots["ru-RU"], TAB_BAR)
    assert region_differs(shots["ru-RU"], shots["ja-JP"], TAB_BAR)
    machine.power_off()
    assert machine.nvram.get("PlatformLang", GLOBAL_VARIABLE).rstrip(b"\0") == b"ja-JP"
