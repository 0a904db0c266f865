#!/usr/bin/env python3
"""tools/format_json.py: the layout it writes, what it keeps, what it refuses (data/README.md, "Layout")."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "tools")
sys.path.insert(0, TOOLS)
import format_json as fj  # noqa: E402


class LayoutTest(unittest.TestCase):
    def test_small_values_on_one_line_big_ones_a_key_a_line(self):
        text = '{"objects": [{"name": "A", "position": [1, 2.5, 0], "components": [{"type": "X", "v": 1}]}]}'
        self.assertEqual(fj.format_text(text), '{\n  "objects": [\n    {"name": "A", "position": [1, 2.5, 0], '
                         '"components": [{"type": "X", "v": 1}]}\n  ]\n}\n')
        long_name = "N" * 150
        out = fj.format_text('{"objects": [{"name": "%s", "id": 1}]}' % long_name)
        self.assertEqual(out, '{\n  "objects": [\n    {\n      "name": "%s",\n      "id": 1\n    }\n  ]\n}\n' % long_name)

    def test_deep_nesting_opens_even_when_short(self):
        out = fj.format_text('{"a": [{"b": [{"c": 1}]}]}')
        self.assertEqual(out, '{\n  "a": [\n    {"b": [{"c": 1}]}\n  ]\n}\n')

    def test_short_lists_of_numbers_stay_on_one_line(self):
        points = ", ".join("[%d.5, -0.125]" % i for i in range(20))
        out = fj.format_text('{"points": [%s]}' % points)
        lines = out.splitlines()
        self.assertEqual(lines[1], '  "points": [')
        self.assertEqual(lines[2], "    [0.5, -0.125],")
        self.assertEqual(len(lines), 2 + 20 + 2)
        # even past the width
        out = fj.format_text('{"%s": [1, 2, 3, 4]}' % ("k" * 150))
        self.assertIn('": [1, 2, 3, 4]', out)

    def test_numbers_strings_and_key_order_are_kept(self):
        text = '{"z": 3.0, "a": 1e-05, "m": "\\u00e9t\\u00e9 \\"quoted\\"", "b": -0.0, "c": [true, false, null]}'
        out = fj.format_text(text)
        self.assertEqual(out, '{\n  "z": 3.0,\n  "a": 1e-05,\n  "m": "\\u00e9t\\u00e9 \\"quoted\\"",\n  "b": -0.0,\n'
                         '  "c": [true, false, null]\n}\n')

    def test_comments_are_kept_above_what_they_stood_before(self):
        text = ('// file\n{\n  // more about the file\n  "objects": [ {"name": "A", /* block\n * two */ "id": 1},\n'
                '  // before B\n  {"name": "B"} // after B\n ]\n}\n// the end\n')
        out = fj.format_text(text)
        self.assertEqual(out, "\n".join([
            "// file",
            "// more about the file",
            "{",
            '  "objects": [',
            "    {",
            '      "name": "A",',
            "      // block",
            "      // two",
            '      "id": 1',
            "    },",
            "    // before B",
            '    {"name": "B"}',
            "    // after B",
            "  ]",
            "}",
            "// the end",
            ""]))

    def test_formatting_twice_changes_nothing_and_values_stay(self):
        text = '{"objects": [{"name": "A", "components": [{"type": "T", "list": [1, 2, 3, 4, 5, 6]}], "children": []}]}'
        once = fj.format_text(text)
        self.assertEqual(fj.format_text(once), once)
        self.assertEqual(fj.value_of(fj.parse(once)), json.loads(text))

    def test_refuses_what_is_not_json(self):
        for bad in ['{"a": 1,}', '{"a": 1', "{'a': 1}", '{"a": 01x}', '{"a": 1} 2', "", '{"a": "open\n"}', "/* x"]:
            with self.assertRaises(fj.FormatError, msg=bad):
                fj.format_text(bad)

    def test_check_lists_files_out_of_layout_and_writes_nothing(self):
        with tempfile.TemporaryDirectory() as d:
            good, bad = os.path.join(d, "good.json"), os.path.join(d, "sub", "bad.json")
            os.makedirs(os.path.dirname(bad))
            with open(good, "w") as f:
                f.write(fj.format_text('{"a": 1}'))
            with open(bad, "w") as f:
                f.write('{"a":1}')
            tool = os.path.join(TOOLS, "format_json.py")
            r = subprocess.run([sys.executable, tool, "--check", d], capture_output=True, text=True)
            self.assertEqual(r.returncode, 1)
            self.assertIn("bad.json: not in the layout", r.stdout)
            self.assertNotIn("good.json", r.stdout)
            with open(bad) as f:
                self.assertEqual(f.read(), '{"a":1}')
            r = subprocess.run([sys.executable, tool, d], capture_output=True, text=True)
            self.assertEqual(r.returncode, 0)
            r = subprocess.run([sys.executable, tool, "--check", d], capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, r.stdout)


if __name__ == "__main__":
    unittest.main()
