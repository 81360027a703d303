"""The font check stops the build on a character that setup shows and its font cannot draw."""

import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
import font_text  # noqa: E402

SOURCE_FONT = pathlib.Path("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")


def test_collect_takes_each_drawable_character_once(tmp_path):
    (tmp_path / "a.po").write_text('msgstr "Настройка\\r\\n"\n\t', encoding="utf-8")
    (tmp_path / "b.cpp").write_text('u"設定 Настройка"\r\n', encoding="utf-8")
    text = font_text.collect([tmp_path / "a.po", tmp_path / "b.cpp"])
    assert sorted(text) == list(text) and len(set(text)) == len(text)
    assert set("Настройка設定 \"u") <= set(text) and not set("\r\n\t") & set(text)


def test_check_names_what_the_font_lacks_and_removes_the_font(tmp_path, capsys):
    text = tmp_path / "text.txt"
    font = tmp_path / "font.ttc"
    font.write_bytes(SOURCE_FONT.read_bytes())
    for face in ("0", "1"):
        text.write_text("Grüße Привет Γειά 繁體 简体 日本語 한국어 ↑↓", encoding="utf-8")
        assert font_text.main(["check", str(font), str(text), "--font-number", face]) == 0

    text.write_text("Latin ก ᚠ", encoding="utf-8")  # Thai and runes: not in the source font
    assert font_text.main(["check", str(font), str(text), "--remove-on-failure"]) == 1
    error = capsys.readouterr().err
    assert "lacks 2 characters" in error and "U+0E01" in error and "U+16A0" in error
    assert not font.exists()
