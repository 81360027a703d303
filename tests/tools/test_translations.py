"""Every language of the driver's string table holds every string, with the English placeholders,
and the check notices a translation that goes missing."""

import pathlib
import shutil
import sys

import polib
import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
TABLE = ROOT / "resources" / "strings" / "strings.toml"
sys.path.insert(0, str(ROOT / "tools"))
import strings  # noqa: E402


def load(table_path=TABLE):
    table = strings.load_table(table_path)
    return table, strings.load_translations(table_path, table)


def test_every_language_has_every_string():
    table, translations = load()
    assert sorted(translations) == sorted(table.languages[1:])
    assert strings.incomplete(translations) == {}, "strings that would show in English"


def test_every_translation_keeps_the_english_placeholders():
    table, translations = load()
    english = {entry.name: entry.english for entry in table.entries}
    for code, translation in translations.items():
        for name, text in translation.texts.items():
            assert strings.placeholders(text) == strings.placeholders(english[name]), (code, name)


@pytest.fixture
def copied_table(tmp_path):
    for path in TABLE.parent.iterdir():
        shutil.copy(path, tmp_path / path.name)
    return tmp_path / TABLE.name


def edit(po_path, name, change):
    catalog = polib.pofile(str(po_path), wrapwidth=0)
    entry = next(e for e in catalog if e.msgctxt == name)
    change(entry)
    catalog.save(str(po_path))


@pytest.mark.parametrize("change", [
    pytest.param(lambda e: setattr(e, "msgstr", ""), id="emptied"),
    pytest.param(lambda e: e.flags.append("fuzzy"), id="fuzzy"),
    pytest.param(lambda e: setattr(e, "msgid", "Something else"), id="stale"),
])
def test_a_missing_translation_is_found_and_fails_a_strict_build(copied_table, change):
    edit(copied_table.parent / "de-DE.po", "SaveAndExitQuestion", change)
    _, translations = load(copied_table)
    assert strings.incomplete(translations) == {"de-DE": ["SaveAndExitQuestion"]}
    assert strings.main([str(copied_table), "--require-complete"]) == 1


def test_a_changed_placeholder_fails_the_build(copied_table):
    edit(copied_table.parent / "ja-JP.po", "AtaSataPort", lambda e: setattr(e, "msgstr", "SATA %x"))
    with pytest.raises(strings.StringsError, match="placeholders"):
        load(copied_table)
    assert strings.main([str(copied_table)]) == 1


def test_updating_the_translation_files_offers_new_and_changed_strings(copied_table):
    table_text = copied_table.read_text(encoding="utf-8")
    table_text = table_text.replace('ButtonNo = { token = 59, text = "No" }',
                                    'ButtonNo = { token = 59, text = "No, thanks" }')
    table_text += 'BrandNew = { token = 4000, text = "Brand new %d", note = "A test row." }\n'
    copied_table.write_text(table_text, encoding="utf-8")
    assert strings.main([str(copied_table), "--update-translations"]) == 0

    catalog = {e.msgctxt: e for e in polib.pofile(str(copied_table.parent / "ko-KR.po"))}
    assert catalog["BrandNew"].msgid == "Brand new %d" and catalog["BrandNew"].msgstr == ""
    assert catalog["BrandNew"].comment == "A test row."
    assert catalog["ButtonNo"].msgid == "No, thanks" and "fuzzy" in catalog["ButtonNo"].flags
    _, translations = load(copied_table)
    assert strings.incomplete(translations)["ko-KR"] == ["ButtonNo", "BrandNew"]
