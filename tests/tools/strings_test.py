"""The string table checker: what it refuses, and what it only reports."""

import contextlib
import io
import pathlib
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
import strings  # noqa: E402

TABLE = """\
languages = ["en-US", "fr-FR"]
language_name = "LanguageName"
package_list_guid = "6BDDA1CF-4BFA-46E9-A76A-1C7757E94B56"

[strings]
LanguageName = { token = 1, text = "English" }
DriveCount = { token = 2, text = "%d drives on port %a" }
Far = { token = 700, text = "Far" }
"""

PO_HEADER = """\
msgid ""
msgstr ""
"Language: fr-FR\\n"
"Content-Type: text/plain; charset=UTF-8\\n"

msgctxt "LanguageName"
msgid "English"
msgstr "Français"
"""


def po_entry(name, english, french, flags=""):
    return f'\n{flags}msgctxt "{name}"\nmsgid "{english}"\nmsgstr "{french}"\n'


class StringsTest(unittest.TestCase):
    def build(self, table=TABLE, po=PO_HEADER, extra_files=()):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "strings.toml").write_text(table, encoding="utf-8")
            if po is not None:
                (root / "fr-FR.po").write_text(po, encoding="utf-8")
            for name in extra_files:
                (root / name).write_text(PO_HEADER, encoding="utf-8")
            table_data = strings.load_table(root / "strings.toml")
            return table_data, strings.load_translations(root / "strings.toml", table_data)

    def test_refuses_what_would_show_a_wrong_string(self):
        cases = [
            ("token twice", TABLE.replace("token = 700", "token = 2"), PO_HEADER, "already DriveCount"),
            ("token 0", TABLE.replace("token = 700", "token = 0"), PO_HEADER, "not in 1..0xfffe"),
            ("token too large", TABLE.replace("token = 700", "token = 65535"), PO_HEADER, "not in 1..0xfffe"),
            ("name not CamelCase", TABLE.replace("Far =", "far_away ="), PO_HEADER, "CamelCase"),
            ("text outside UCS-2", TABLE.replace('"Far"', '"Far \U0001F600"'), PO_HEADER, "U+1F600"),
            ("no language name", TABLE.replace('"LanguageName"\n', '"Title"\n', 1), PO_HEADER, "language_name"),
            ("unknown entry", TABLE, PO_HEADER + po_entry("Gone", "Gone", "Parti"), "Gone is not in the table"),
            ("entry without a name", TABLE, PO_HEADER + '\nmsgid "Far"\nmsgstr "Loin"\n', "msgctxt"),
            ("translated twice", TABLE, PO_HEADER + po_entry("Far", "Far", "Loin") * 2, "translated twice"),
            ("placeholder dropped", TABLE, PO_HEADER + po_entry("DriveCount", "%d drives on port %a", "disques"),
             "placeholders"),
            ("placeholders swapped", TABLE,
             PO_HEADER + po_entry("DriveCount", "%d drives on port %a", "port %a : %d disques"), "placeholders"),
            ("wrong language header", TABLE, PO_HEADER.replace("Language: fr-FR", "Language: de-DE"), "Language"),
            ("missing gettext file", TABLE, None, "missing"),
            ("language left unnamed", TABLE, PO_HEADER.replace('msgstr "Français"', 'msgstr ""'), "own name"),
        ]
        for label, table, po, expected in cases:
            with self.subTest(label), self.assertRaises(strings.StringsError) as caught:
                self.build(table, po)
            self.assertIn(expected, str(caught.exception), label)

        with self.assertRaises(strings.StringsError) as caught:
            self.build(extra_files=["xx-XX.po"])
        self.assertIn("no language 'xx-XX'", str(caught.exception))

    def test_untranslated_and_stale_texts_fall_back_to_english(self):
        po = (PO_HEADER + po_entry("DriveCount", "%d drive on port %a", "%d disque sur le port %a")
              + po_entry("Far", "Far", "Loin", flags="#, fuzzy\n"))
        table, translations = self.build(po=po)
        french = translations["fr-FR"]
        self.assertEqual(french.stale, ["DriveCount"])
        self.assertEqual(french.untranslated, ["Far"])
        self.assertEqual(strings.language_texts(table, french),
                         {1: "Français", 2: "%d drives on port %a", 700: "Far"})

        report = io.StringIO()
        with contextlib.redirect_stderr(report):
            strings.report(translations, table)
        self.assertIn("DriveCount", report.getvalue())
        self.assertIn("1 of 3 strings untranslated", report.getvalue())


if __name__ == "__main__":
    unittest.main()
