"""The picture manifest: it is drawn whole, it refuses what cannot be drawn, and every picture the
code names is in it."""

import pathlib
import re
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
import pictures  # noqa: E402

MANIFEST = ROOT / "resources" / "pictures" / "manifest.toml"

# Where the code names a picture: through the generated header, by a literal id handed to the
# image calls or given to a picture attribute of a template, as a named picture constant, or as the
# first id of a strip of frames.
NAMED = re.compile(r"\bpictures::(k\w+)")
LITERAL_CALL = re.compile(r"\b(?:SetImageById|GetById|DecodePicture)\s*\([^,()]*,\s*(\d+)\s*\)"
                          r"|\bGuiPicture\s*\(\s*(\d+)\s*\)"
                          r"|\bAttr::(?:NormalPicture|FocusedPicture|HoverPicture|FourthPicture|Icon[0-4])\s*,\s*(\d+)")
CONSTANT = re.compile(r"\bconstexpr\s+uint(?:16|32)_t\s+k\w*Picture(?:Id)?\s*=\s*(\d+)\s*;")
STRIPS = re.compile(r"\bkPictureStrips\[\]\s*=\s*\{(.*?)\};", re.DOTALL)
STRIP = re.compile(r"\{\s*(\d+)\s*,\s*(\d+)\s*\}")


def code_files():
    """The driver's and board's sources; tests make up pictures of their own."""
    listed = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], cwd=ROOT, check=True, capture_output=True,
                            text=True).stdout.split()
    return [ROOT / name for name in listed if not name.startswith("tests/")]


def problems_of(text, sources=()):
    with tempfile.TemporaryDirectory() as folder:
        for name in sources:
            (pathlib.Path(folder) / name).write_text('<svg xmlns="http://www.w3.org/2000/svg"/>')
        path = pathlib.Path(folder) / "manifest.toml"
        path.write_text(textwrap.dedent(text))
        _, manifest = pictures.load_manifest(path)
        return pictures.manifest_problems(manifest, folder)


class ManifestTest(unittest.TestCase):
    def test_every_entry_is_drawn(self):
        _, manifest = pictures.load_manifest(MANIFEST)
        self.assertEqual(pictures.manifest_problems(manifest, MANIFEST.parent), [])

    def test_refuses_what_it_cannot_draw(self):
        head = '[picture_file]\nguid = "CC5840D2-D8EA-459E-BAF4-349AC710EBBE"\n'
        FILE = "3DD936F6-59F7-4698-8953-8657F9AC65BB"
        cases = [
            ("missing svg", '[a]\nid = 1\nsize = [4, 4]\nsource = "gone.svg"\nrole = ""\n', "a: no drawing"),
            ("unknown family", '[a]\nid = 1\nsize = [4, 4]\nsource = "gen:nothing"\nrole = ""\n', "a: no drawing"),
            ("frames overlap", '[a]\nid = 10\nframes = 3\nsize = [4, 4]\nsource = "x.svg"\nrole = ""\n'
                               '[b]\nid = 12\nsize = [4, 4]\nsource = "x.svg"\nrole = ""\n', "b: 12 is also a"),
            ("file twice", f'[a]\nfile = "{FILE}"\nsize = [4, 4]\nsource = "x.svg"\n'
                           f'role = ""\n[b]\nfile = "{FILE.lower()}"\nsize = [4, 4]\n'
                           'source = "x.svg"\nrole = ""\n', f"b: {FILE} is also a"),
            ("id and file", f'[a]\nid = 1\nfile = "{FILE}"\nsize = [4, 4]\n'
                            'source = "x.svg"\nrole = ""\n', "a: needs exactly one of id and file"),
            ("bad size", '[a]\nid = 1\nsize = [4]\nsource = "x.svg"\nrole = ""\n', "a: size must be"),
        ]
        for what, entries, expected in cases:
            with self.subTest(what):
                found = problems_of(head + entries, sources=["x.svg"])
                self.assertTrue(any(line.startswith(expected) for line in found), found)
        self.assertEqual(problems_of(head + '[a]\nid = 1\nframes = 2\nsize = [4, 4]\nsource = "x.svg"\nrole = ""\n'
                                     '[b]\nid = 3\nsize = [4, 4]\nsource = "gen:divider_h"\nrole = ""\n',
                                     sources=["x.svg"]), [])

    def test_header_names_every_picture(self):
        picture_file, manifest = pictures.load_manifest(MANIFEST)
        header = pictures.render_header(picture_file, manifest, "manifest.toml")
        self.assertIn("inline constexpr uint16_t kScreenBackground = 16384;", header)
        self.assertIn("inline constexpr uint16_t kDashboardWaveBottomFrames = 28;", header)
        self.assertIn("inline constexpr efi::Guid kFrontBackground = {0x3DD936F6, 0x59F7, 0x4698, "
                      "{0x89, 0x53, 0x86, 0x57, 0xF9, 0xAC, 0x65, 0xBB}};", header)


class ReferencesTest(unittest.TestCase):
    def test_every_picture_the_code_names_is_in_the_manifest(self):
        _, manifest = pictures.load_manifest(MANIFEST)
        ids = {i for entry in manifest.values() for i in pictures.ids_of(entry)}
        names = {pictures.constant_name(name) for name in manifest}
        names |= {pictures.constant_name(name) + "Frames" for name, entry in manifest.items() if "frames" in entry}
        names.add("kPictureFile")
        strip_heads = {entry["id"]: entry["frames"] for entry in manifest.values() if entry.get("frames", 1) > 1}
        unknown = []
        for path in code_files():
            text = path.read_text(errors="replace")
            where = path.relative_to(ROOT)
            unknown += [f"{where}: pictures::{name}" for name in NAMED.findall(text) if name not in names]
            literals = [next(filter(None, groups)) for groups in LITERAL_CALL.findall(text)]
            for number in literals + CONSTANT.findall(text):
                if int(number) not in ids:
                    unknown.append(f"{where}: picture {number}")
            for strips in STRIPS.findall(text):
                for first, _ in STRIP.findall(strips):
                    if int(first) not in strip_heads:
                        unknown.append(f"{where}: strip of frames from {first}")
        self.assertEqual(unknown, [])

    def test_the_scan_sees_each_way_of_naming_a_picture(self):
        sample = textwrap.dedent("""\
            view->SetImageById(efi::kGuiPictureFileGuid, 2560);
            control.SetNormalImage(GuiPicture(1));
            {kBackground, Attr::NormalPicture, 16384}, {kTile, Attr::Icon0, 2564},
            static constexpr uint16_t kCursorPicture = 2561;
            inline constexpr PictureStrip kPictureStrips[] = {{2385, 2414}, {2415, 2444}};
            SetImageById(pictures::kPictureFile, pictures::kCursorArrow);
        """)
        self.assertEqual([next(filter(None, groups)) for groups in LITERAL_CALL.findall(sample)],
                         ["2560", "1", "16384", "2564"])
        self.assertEqual(CONSTANT.findall(sample), ["2561"])
        self.assertEqual(STRIP.findall(STRIPS.findall(sample)[0]), [("2385", "2414"), ("2415", "2444")])
        self.assertEqual(NAMED.findall(sample), ["kPictureFile", "kCursorArrow"])


if __name__ == "__main__":
    unittest.main()
