#!/usr/bin/env python3
"""tools/check_layers.py: which includes point the wrong way between the source folders."""

import os
import pathlib
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "tools")
sys.path.insert(0, TOOLS)
import check_layers  # noqa: E402


class LayersTest(unittest.TestCase):
    def test_includes_that_point_up_are_reported_and_the_rest_pass(self):
        cases = [
            # (file, its text, a fault expected)
            ("driving/car.cpp", '#include "core/app.h"\n#include "platform/core/object.h"\n', False),
            ("menus/title.cpp", '#include "driving/car.h"\n', False),
            ("driving/car.cpp", '#include "menus/title.h"\n', True),
            ("core/app.cpp", '#include "store/confirm_view.h"\n', True),
            ("platform/ui/ui.cpp", '#include "core/app.h"\n', True),
            ("platform/ui/ui.cpp", '#include "platform/core/log.h"\n#include <nlohmann/json.hpp>\n', False),
            ("app/main.cpp", '#include "menus/title.h"\n#include "store/rate.h"\n', False),
        ]
        for name, text, fault in cases:
            with self.subTest(file=name, text=text), tempfile.TemporaryDirectory() as tmp:
                path = pathlib.Path(tmp) / name
                path.parent.mkdir(parents=True)
                path.write_text(text)
                found = check_layers.faults(pathlib.Path(tmp))
                self.assertEqual(bool(found), fault, found)
                if fault:
                    self.assertIn(name, found[0])


if __name__ == "__main__":
    unittest.main()
