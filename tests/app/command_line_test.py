#!/usr/bin/env python3
"""The command line refuses bad values with exit 2 and a message naming the value and what is valid.

    command_line_test.py TINKERTOW_BINARY
"""
import os
import subprocess
import sys
import tempfile
import unittest

BINARY = None


def run(*args, cwd=None):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    with tempfile.TemporaryDirectory() as tmp:
        prefs = os.path.join(tmp, "p.db")
        out = subprocess.run([BINARY, "--headless", "--prefs", prefs, *args], capture_output=True, text=True,
                             env=env, cwd=cwd, timeout=120)
        return out.returncode, out.stderr


class CommandLineTest(unittest.TestCase):
    def test_bad_values_are_refused_naming_them(self):
        cases = [
            (["--seed", "-1"], "'-1'"),
            (["--seed", "99999999999999999999999"], "'99999999999999999999999'"),
            (["--seed", ""], "--seed needs a whole number"),
            (["--monkey", "99999999999"], "from 0 to 100000000"),
            (["--seconds", "inf"], "'inf'"),
            (["--seconds", "nan"], "'nan'"),
            (["--at", "1e30"], "'1e30'"),
            (["--scene", "e_01", "--car", "nosuchcar"], "bluereliefcar"),
            (["--play", "/tmp"], "not a readable file"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                code, err = run(*args)
                self.assertEqual(code, 2, err)
                self.assertIn(message, err)

    def test_a_settings_path_that_is_a_folder_is_left_alone(self):
        with tempfile.TemporaryDirectory() as tmp:
            folder = os.path.join(tmp, "prefs")
            os.mkdir(folder)
            open(os.path.join(folder, "keep"), "w").close()
            for fresh in ([], ["--fresh-prefs"]):
                with self.subTest(fresh=fresh):
                    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
                    out = subprocess.run([BINARY, "--headless", "--prefs", folder, "--seconds", "0.1", *fresh],
                                         capture_output=True, text=True, env=env, timeout=120)
                    self.assertEqual(out.returncode, 2, out.stderr)
                    self.assertIn(folder, out.stderr)
                    self.assertTrue(os.path.exists(os.path.join(folder, "keep")))
                    self.assertFalse(os.path.exists(folder + ".corrupt"))

    def test_missing_data_names_the_folder_and_how_to_point_elsewhere(self):
        with tempfile.TemporaryDirectory() as tmp:
            env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", TINKERTOW_DATA=tmp)
            out = subprocess.run([BINARY, "--headless", "--seconds", "0.1"], capture_output=True, text=True,
                                 env=env, timeout=120)
            self.assertEqual(out.returncode, 1)
            self.assertIn(tmp, out.stderr)
            self.assertIn("TINKERTOW_DATA", out.stderr)

    def test_good_values_run(self):
        code, err = run("--seed", "18446744073709551615", "--seconds", "0.1")
        self.assertEqual(code, 0, err)


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main()
