#!/usr/bin/env python3
"""The autoplay bot itself: it repeats itself for a seed, fails a phase that runs over its limit naming
it, waits out an open dialog without the truck moving, refuses bad options, and fidgeting changes the
touches but not where the run ends.

    autoplay_test.py TINKERTOW_BINARY
"""
import csv
import os
import subprocess
import sys
import tempfile
import unittest

BINARY = None
RELIEF = ["--autoplay", "relief", "--car", "bluereliefcar", "--map", "e_01", "--wreck", "1"]


def play(*args):
    """Exit status, stderr and the report row of one run."""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    with tempfile.TemporaryDirectory() as tmp:
        report = os.path.join(tmp, "run.tsv")
        env["TINKERTOW_BUNDLE_CACHE"] = os.path.join(tmp, "cache")
        out = subprocess.run([BINARY, "--headless", "--fresh-prefs", "--prefs", os.path.join(tmp, "p.db"), *args,
                              "--report", report], capture_output=True, text=True, env=env, timeout=600)
        row = None
        if os.path.exists(report):
            with open(report, newline="") as f:
                rows = list(csv.DictReader(f, delimiter="\t"))
                row = rows[-1] if rows else None
        return out.returncode, out.stderr, row


class AutoplayTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.plain = play(*RELIEF, "--seed", "4")

    def test_same_seed_same_touches(self):
        code, err, row = self.plain
        self.assertEqual(code, 0, err)
        again = play(*RELIEF, "--seed", "4")
        self.assertEqual(again[0], 0, again[1])
        self.assertEqual(again[2]["touch_list"], row["touch_list"])
        self.assertEqual(again[2]["end"], row["end"])

    def test_fidgeting_ends_the_same(self):
        code, err, row = play(*RELIEF, "--seed", "4", "--fidget")
        self.assertEqual(code, 0, err)
        plain = self.plain[2]
        self.assertNotEqual(row["touch_list"], plain["touch_list"])
        self.assertGreater(int(row["touches"]), int(plain["touches"]))
        for column in ("result", "wreck", "errors"):
            self.assertEqual(row[column], plain[column], column)
        self.assertNotEqual(row["wreck_taps"], "0")

    def test_failures_name_their_phase(self):
        cases = [
            # a limit too short for the stop beside the wreck
            (["--phase-limit", "stopped=1"], "stopped", "not reached within 1.0 s"),
            # the back key's dialog left open: no progress, and the truck stands still under it
            (["--back-key-at", "14", "--phase-limit", "taken_over=12"], "taken_over", "not reached within 12.0 s"),
        ]
        for extra, phase, message in cases:
            with self.subTest(extra=extra):
                code, err, row = play(*RELIEF, *extra)
                self.assertEqual(code, 1, err)
                self.assertIn("phase '%s'" % phase, err)
                self.assertIn(message, err)
                self.assertIn("vehicle at", err)
                self.assertNotIn("moved under the dialog", err)
                self.assertEqual((row["result"], row["failing_phase"]), ("FAIL", phase))

    def test_bad_options_exit_2_naming_them(self):
        cases = [
            (["--autoplay", "towing"], "'towing'", "relief, newcar"),
            (["--autoplay", "relief", "--map", "e_01", "--car", "bluereliefcar", "--wreck", "2"], "'2'", "0, 1"),
            (["--autoplay", "relief", "--map", "e_09", "--car", "bluereliefcar"], "'e_09'", "e_04"),
            (["--autoplay", "relief", "--map", "e_01", "--car", "NewJeep"], "'NewJeep'", "redreliefcar"),
            (["--autoplay", "relief", "--map", "e_01"], "needs --car", "orangereliefcar"),
            (["--autoplay", "newcar"], "needs --map", "e_01"),
            (RELIEF[:6] + ["--phase-limit", "lunch=3"], "'lunch'", "handed_back"),
            (RELIEF[:6] + ["--phase-limit", "tapped"], "'tapped'", "PHASE=SECONDS"),
            (["--map", "e_01"], "--map", "--autoplay relief|newcar"),
        ]
        for args, value, valid in cases:
            with self.subTest(args=args):
                code, err, _ = play(*args)
                self.assertEqual(code, 2, err)
                self.assertIn(value, err)
                self.assertIn(valid, err)


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main()
