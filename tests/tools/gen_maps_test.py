#!/usr/bin/env python3
"""tools/gen_maps.py: the ground's curves and bumps, the rows of tiles, and writing them into a scene.
That every map is what its description makes is ctest data.mapgen (tools/gen_maps.py --check)."""

import os
import sys
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "tools")
sys.path.insert(0, TOOLS)
import format_json as fj  # noqa: E402
import gen_maps as gm  # noqa: E402


def terrain(text):
    return fj.value_of(gm.terrain_points(fj.parse(text).root, "test"))


class TerrainTest(unittest.TestCase):
    def test_eases_from_knot_to_knot_level_at_each(self):
        knots = [(0, 0), (4, 2), (6, 2)]
        self.assertEqual(gm.eased(0, knots), 0)
        self.assertAlmostEqual(gm.eased(2, knots), 1)  # half way up, half the height
        self.assertAlmostEqual(gm.eased(4, knots), 2)
        self.assertAlmostEqual(gm.eased(5, knots), 2)  # flat between equal knots
        self.assertLess(gm.eased(0.5, knots), 0.1)     # level at the knot: slow to rise
        with self.assertRaises(gm.GenError):
            gm.eased(7, knots)

    def test_a_bump_is_a_raised_cosine(self):
        bumps = [(10, 0.4, 1.6)]
        self.assertAlmostEqual(gm.bumped(10, bumps), 0.4)
        self.assertAlmostEqual(gm.bumped(10.8, bumps), 0.2)
        self.assertEqual(gm.bumped(11.6, bumps), 0)
        self.assertEqual(gm.bumped(8, bumps), 0)

    def test_points_as_written_curves_sampled_and_what_adds_nothing_left_out(self):
        pts = terrain('{"step": 0.5, "path": [[-2, 5], [0, 0], {"ease": [[0, 0], [2, 0], [4, 1], [6, 1]]}, [8, 5]]}')
        # x 0.5 .. 1.5 and 4.5 .. 5.5 lie along flats, x 3 in the middle of the slope: on their neighbours' line
        self.assertEqual(pts, [[-2, 5], [0, 0], [2.0, 0.0], [2.5, 0.146], [3.5, 0.854], [4.0, 1.0], [6.0, 1.0], [8, 5]])

    def test_literal_spellings_are_kept(self):
        text = fj.dump(fj.Document([], gm.terrain_points(fj.parse(
            '{"step": 0.5, "path": [[148, 3.0], {"ease": [[148, 3], [149, 3.5]]}, [150, 12]]}').root, "t"), []))
        self.assertIn("[148, 3.0]", text)
        self.assertIn("[149.0, 3.5]", text)

    def test_refusals(self):
        for bad in ['{"step": 0.5, "path": [[0, 0], {"ease": [[1, 0], [2, 1]]}]}',     # does not start at the point
                    '{"step": 0.5, "path": [[0, 0], {"ease": [[0, 0], [1.2, 1]]}]}',   # not whole steps
                    '{"step": 0.5, "path": [[0, 0], {"ease": [[0, 0]]}]}',             # one knot
                    '{"step": 0.5, "path": [[0, 0, 1]]}']:
            with self.assertRaises(gm.GenError, msg=bad):
                terrain(bad)


class RowTest(unittest.TestCase):
    def test_tiles_edge_to_edge_as_seen_from_the_camera(self):
        desc = fj.parse('{"template": "Prefabs/T", "name": "Far", "count": 3, "x": -60, "width": 19.9,'
                        ' "y": -3.3, "z": 160, "scale": 1}').root
        name, objects = gm.row_objects(desc, (3.5, -114.5), "test")
        self.assertEqual(name, "Far")
        values = [fj.value_of(o) for o in objects]
        self.assertEqual([v["name"] for v in values], ["Far 0", "Far 1", "Far 2"])
        self.assertEqual(values[0]["position"], [-60.0, -4.411, 160])
        self.assertEqual(values[1]["position"], [-12.292, -4.411, 160])  # 19.9 wide at 2.397 times its size
        self.assertEqual(values[2]["scale"], [2.397, 2.397])


class SceneTest(unittest.TestCase):
    def test_rows_replace_their_old_tiles_in_place(self):
        parent = fj.parse('{"name": "Scenery", "children": [{"name": "Cloud 0"}, {"name": "Far 0"}, {"name": "Far 1"},'
                          ' {"name": "Far 12"}, {"name": "tree 3"}, {"name": "Farm 1"}]}').root
        gm.set_row(parent, "Far", [fj.node({"name": "Far 0"}), fj.node({"name": "Far 1"})], "m", "test")
        names = [fj.value_of(i.value)["name"] for i in parent.get("children").items]
        self.assertEqual(names, ["Cloud 0", "Far 0", "Far 1", "tree 3", "Farm 1"])
        self.assertEqual(parent.get("children").items[1].comments, [gm.generated_by("m")])


if __name__ == "__main__":
    unittest.main()
