"""The setup-data compiler: what a description may not say."""

import pathlib
import sys
import tomllib
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
import setup_data  # noqa: E402

SETUP_GUID = "5E7A0001-0000-4000-8000-00000000A001"  # any GUID the description names once
GOOD = f"""\
[[form_set]]
name = "own"
guid = "33FD7625-2EBB-4355-A037-C0B53096D31F"

[[page]]
name = "root"
form_set = "own"
controls = ["link"]

[[control]]
name = "link"
type = "submenu"
ref_page = "root"

[variables]
count = 3

[[variable]]
index = 0
name = "Setup"
guid = "{SETUP_GUID}"
flags = ["efi_store"]
size = 439
"""


LINK = 'ref_page = "root"\n'


def compile_text(text):
    return setup_data.compile_description(tomllib.loads(text))


class Refusals(unittest.TestCase):
    def test_a_good_description_compiles_with_fillers(self):
        blob = compile_text(GOOD)
        self.assertEqual(blob[:16], setup_data.LABEL)
        self.assertEqual(len(blob) % setup_data.ALIGNMENT, 0)

    def test_broken_descriptions_are_refused_with_the_reason(self):
        cases = [
            ("index must be 0 to 2", GOOD.replace("index = 0", "index = 3")),
            ("is taken by", GOOD + f'[[variable]]\nindex = 0\nname = "Other"\nguid = "{SETUP_GUID}"\n'),
            ("under the same GUID", GOOD + f'[[variable]]\nindex = 1\nname = "Setup"\nguid = "{SETUP_GUID}"\n'),
            ("longer than 39", GOOD.replace('name = "Setup"', 'name = "' + "N" * 40 + '"')),
            ("is no page", GOOD.replace('ref_page = "root"', 'ref_page = "nowhere"')),
            ("is no form set", GOOD.replace('form_set = "own"', 'form_set = "board"')),
            ("is not described", GOOD.replace('controls = ["link"]', 'controls = ["link", "ghost"]')),
            ("unknown flag", GOOD.replace('["efi_store"]', '["efi_stor"]')),
            ("not a GUID", GOOD.replace("33FD7625-2EBB", "33FD7625-ZZZZ")),
            ("needs at least one control", GOOD.split("[[control]]")[0].replace(
                'controls = ["link"]', "") + GOOD.split('ref_page = "root"\n')[1]),
            ("defaults need a value_size", GOOD.replace(LINK, LINK + "defaults = { standard = 1 }\n")),
            ("does not fit in 1 bytes",
             GOOD.replace(LINK, LINK + "value_size = 1\ndefaults = { standard = 256 }\n")),
        ]
        for reason, text in cases:
            with self.subTest(reason=reason):
                with self.assertRaises(setup_data.DescriptionError) as caught:
                    compile_text(text)
                self.assertIn(reason, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
