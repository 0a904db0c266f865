#!/usr/bin/env python3
"""`cmake --install` into a scratch prefix: the game runs from there, from any folder, on its own data.

    install_test.py BUILD_DIR SOURCE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = SOURCE = None


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.prefix = os.path.join(cls.tmp.name, "prefix")
        out = subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], capture_output=True, text=True)
        assert out.returncode == 0, out.stdout + out.stderr
        cls.env = {k: v for k, v in os.environ.items() if k not in ("TINKERTOW_DATA", "TINKERTOW_BUNDLE_CACHE")}
        cls.env.update(SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        cls.elsewhere = os.path.join(cls.tmp.name, "elsewhere")
        os.mkdir(cls.elsewhere)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def run_game(self, *args):
        return subprocess.run([os.path.join(self.prefix, "bin", "tinkertow"), *args], capture_output=True, text=True,
                              env=self.env, cwd=self.elsewhere, timeout=600)

    def test_the_installed_tree(self):
        for path in ["bin/tinkertow", "share/tinkertow/data/scenes/splash.json", "share/tinkertow/cooked/bundles",
                     "share/applications/tinkertow.desktop", "share/metainfo/tinkertow.metainfo.xml",
                     "share/icons/hicolor/scalable/apps/tinkertow.svg",
                     "share/icons/hicolor/48x48/apps/tinkertow.png", "share/icons/hicolor/512x512/apps/tinkertow.png"]:
            with self.subTest(path=path):
                self.assertTrue(os.path.exists(os.path.join(self.prefix, path)))
        self.assertFalse(os.path.exists(os.path.join(self.prefix, "share/tinkertow/cooked/bundle-cache")))

    def test_it_validates_its_own_data_from_another_folder(self):
        out = self.run_game("--validate")
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertIn(os.path.join(self.prefix, "share", "tinkertow", "data"), out.stdout)

    def test_it_plays_from_the_splash_to_a_map(self):
        prefs = os.path.join(self.tmp.name, "p.db")
        script = os.path.join(SOURCE, "tests", "scenarios", "front_to_map.play")
        out = self.run_game("--headless", "--fresh-prefs", "--prefs", prefs, "--play", script)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)

    def test_version(self):
        out = self.run_game("--version")
        self.assertEqual(out.returncode, 0)
        self.assertRegex(out.stdout, r"^tinkertow \d+\.\d+\.\d+")

    def test_the_desktop_entry_and_metainfo_validate(self):
        checks = [("desktop-file-validate", "share/applications/tinkertow.desktop"),
                  ("appstreamcli", "share/metainfo/tinkertow.metainfo.xml")]
        for tool, path in checks:
            with self.subTest(tool=tool):
                if not shutil.which(tool):
                    self.skipTest(tool + " is not installed")
                args = [tool, os.path.join(self.prefix, path)]
                if tool == "appstreamcli":
                    args = [tool, "validate", "--no-net", os.path.join(self.prefix, path)]
                out = subprocess.run(args, capture_output=True, text=True)
                self.assertEqual(out.returncode, 0, out.stdout + out.stderr)


if __name__ == "__main__":
    BUILD, SOURCE = os.path.abspath(sys.argv.pop(1)), os.path.abspath(sys.argv.pop(1))
    unittest.main()
