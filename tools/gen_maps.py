#!/usr/bin/env python3
"""Writes the generated parts of the maps: the terrain's points and the rows of far scenery.

    tools/gen_maps.py            data/mapgen/NAME.json -> data/scenes/NAME.json, for every NAME
    tools/gen_maps.py NAME ...   only these maps
    tools/gen_maps.py --check    change nothing; exit 1 if a scene is not what its description makes

A description (data/README.md, "Generated parts of the maps") says how the ground runs and where the
rows of tiles lie; this script turns it into the scene's numbers and writes them, in the layout of
tools/format_json.py, leaving everything else in the scene as it is. Edit the description and run the
script: a hand edit of the generated numbers is lost at the next run (and --check, a ctest, reports it).
"""

import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import format_json as fj  # noqa: E402

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
DIGITS = 3  # numbers are written to a thousandth


class GenError(Exception):
    pass


def num(node, what):
    if not isinstance(node, fj.Scalar):
        raise GenError(f"{what}: expected a number")
    v = fj.json.loads(node.raw)
    if isinstance(v, bool) or not isinstance(v, (int, float)):
        raise GenError(f"{what}: expected a number, got {node.raw}")
    return v


def text(node, what):
    if not isinstance(node, fj.Scalar) or not node.raw.startswith('"'):
        raise GenError(f"{what}: expected a string")
    return fj.json.loads(node.raw)


def field(obj, key, what, required=True):
    if not isinstance(obj, fj.Object):
        raise GenError(f"{what}: expected an object")
    v = obj.get(key)
    if v is None and required:
        raise GenError(f"{what}: no \"{key}\"")
    return v


def rounded(v):
    r = round(v, DIGITS)
    return 0.0 if r == 0 else r  # never -0.0


# =========================================================================================== terrain

def eased(x, knots):
    """The height at x of the line through the knots, eased (half a cosine wave) from one to the next:
    flat where two knots have the same height, level at every knot."""
    for (x0, y0), (x1, y1) in zip(knots, knots[1:]):
        if x0 <= x <= x1:
            t = (x - x0) / (x1 - x0)
            return y0 + (y1 - y0) * (1 - math.cos(math.pi * t)) / 2
    raise GenError(f"x {x} lies outside the knots {knots[0][0]}..{knots[-1][0]}")


def bumped(x, bumps):
    """What the bumps add at x: each (centre, height, half width) a raised cosine."""
    h = 0.0
    for c, height, half in bumps:
        d = abs(x - c)
        if d < half:
            h += height * (1 + math.cos(math.pi * d / half)) / 2
    return h


def curve_points(curve, step, what):
    """The sampled points of a curve, (x, y, y unrounded): from its first knot (not included: it is the
    point before it in the path) to its last, every `step`."""
    knots = [(num(k.value.items[0].value, what), num(k.value.items[1].value, what)) for k in field(curve, "ease", what).items]
    if len(knots) < 2 or any(b[0] <= a[0] for a, b in zip(knots, knots[1:])):
        raise GenError(f"{what}: \"ease\" needs two or more knots [x, y] from left to right")
    bumps = []
    if (b := curve.get("bumps")) is not None:
        for item in b.items:
            c, height, half = (num(v.value, what) for v in item.value.items)
            bumps.append((c, height, half))
    x0, x1 = knots[0][0], knots[-1][0]
    n = round((x1 - x0) / step)
    if abs(x0 + n * step - x1) > 1e-9:
        raise GenError(f"{what}: the curve's length {x1 - x0} is not a whole number of steps of {step}")
    xs = [x0 + i * step for i in range(1, n + 1)]
    return [(float(x), rounded(h), h) for x in xs for h in [eased(x, knots) + bumped(x, bumps)]]


def on_line(a, b, c):
    return abs((b[1] - a[1]) * (c[0] - b[0]) - (c[1] - b[1]) * (b[0] - a[0])) < 1e-9


def terrain_points(desc, what):
    """The terrain's points: the path's [x, y] as written, its curves sampled, but for the samples that
    lie on the line of their neighbours (along a flat, at the middle of a slope) and so add nothing."""
    step = num(field(desc, "step", what), what + ", step")
    out = []  # (node of the point, x, y, y unrounded, sampled)
    for n, item in enumerate(field(desc, "path", what).items):
        v = item.value
        where = f"{what}, path item {n}"
        if isinstance(v, fj.Array):
            if len(v.items) != 2:
                raise GenError(f"{where}: a point is [x, y]")
            y = num(v.items[1].value, where)
            out.append((v, num(v.items[0].value, where), y, y, False))
        elif isinstance(v, fj.Object):
            knots = field(v, "ease", where)
            start = num(knots.items[0].value.items[0].value, where)
            if not out or out[-1][1] != start:
                raise GenError(f"{where}: a curve starts at the point before it (x {start})")
            for x, y, exact in curve_points(v, step, where):
                out.append((None, x, y, exact, True))
        else:
            raise GenError(f"{where}: a point [x, y] or a curve {{\"ease\": ...}}")
    # judged by the heights before rounding, which the curve's shape makes exactly level or straight
    keep = [not s or i == 0 or i + 1 == len(out) or
            not on_line((out[i - 1][1], out[i - 1][3]), (x, exact), (out[i + 1][1], out[i + 1][3]))
            for i, (_, x, _, exact, s) in enumerate(out)]
    return fj.Array([fj.Item(node if node is not None else fj.node([x, y]))
                     for (node, x, y, _, _), k in zip(out, keep) if k])


# ============================================================================================== rows

def row_objects(desc, camera, what):
    """A row of `count` tiles laid edge to edge at depth z, each placed and scaled so that from the
    camera it looks as it would at depth 0: k = (z - camera z) / -camera z."""
    template = text(field(desc, "template", what), what)
    name = text(field(desc, "name", what), what)
    count = num(field(desc, "count", what), what)
    x0 = num(field(desc, "x", what), what)
    width = num(field(desc, "width", what), what)
    y = num(field(desc, "y", what), what)
    znode = field(desc, "z", what)
    z = num(znode, what)
    scale = num(field(desc, "scale", what), what)
    cam_y, cam_z = camera
    k = (z - cam_z) / -cam_z
    s = rounded(scale * k)
    objects = []
    for i in range(int(count)):
        objects.append(fj.node({
            "template": template,
            "name": f"{name} {i}",
            "position": [rounded(x0 + i * width * scale * k), rounded(cam_y + y * k), fj.Scalar(znode.raw)],
            "scale": [s, s],
        }))
    return name, objects


# ============================================================================================ scenes

def name_of(obj):
    """An object's name: its own, or for a template instance without one, its template's."""
    if (n := obj.get("name")) is not None:
        return fj.json.loads(n.raw)
    if (t := obj.get("template")) is not None:
        with open(os.path.join(REPO, "data", "resources", fj.json.loads(t.raw) + ".json"), encoding="utf-8") as f:
            roots = fj.parse(f.read()).root.get("objects")
        return name_of(roots.items[0].value) if roots is not None and roots.items else None
    return "GameObject"


def find_root(scene, name, what):
    for item in field(scene.root, "objects", what).items:
        if isinstance(item.value, fj.Object) and name_of(item.value) == name:
            return item.value
    raise GenError(f"{what}: the scene has no root object \"{name}\"")


def generated_by(name):
    return f"// generated by tools/gen_maps.py from data/mapgen/{name}.json: edit that, and run it"


def set_points(obj, points, map_name, what):
    """The points of the object's PathTerrain: its component's field, or its instance's setting."""
    comment = [generated_by(map_name)]
    if obj.get("template") is not None:
        sets = obj.get("set")
        if sets is None:
            sets = fj.Object()
            obj.members.append(fj.Member('"set"', sets))
        key = "PathTerrain.points"
    else:
        comps = [c.value for c in field(obj, "components", what).items
                 if isinstance(c.value, fj.Object) and c.value.get("type") is not None
                 and fj.json.loads(c.value.get("type").raw) == "PathTerrain"]
        if not comps:
            raise GenError(f"{what}: no PathTerrain component")
        sets, key = comps[0], "points"
    sets.set(key, points)
    for m in sets.members:
        if fj.json.loads(m.key) == key:
            m.comments = comment


def set_row(parent, name, objects, map_name, what):
    """The row's objects in place of the parent's children named "NAME 0", "NAME 1"..."""
    children = parent.get("children")
    if children is None:
        children = fj.Array()
        parent.members.append(fj.Member('"children"', children))
    pattern = re.compile(re.escape(name) + r" \d+")

    def is_tile(item):
        n = item.value.get("name") if isinstance(item.value, fj.Object) else None
        return n is not None and pattern.fullmatch(fj.json.loads(n.raw))
    at = next((i for i, it in enumerate(children.items) if is_tile(it)), len(children.items))
    kept = [it for it in children.items if not is_tile(it)]
    before = sum(1 for it in children.items[:at] if not is_tile(it))
    items = [fj.Item(o) for o in objects]
    if items:
        items[0].comments = [generated_by(map_name)]
    children.items = kept[:before] + items + kept[before:]


def generate(map_name):
    """The text of data/scenes/NAME.json with the parts that data/mapgen/NAME.json describes."""
    spec_file = os.path.join(REPO, "data", "mapgen", map_name + ".json")
    scene_file = os.path.join(REPO, "data", "scenes", map_name + ".json")
    what = f"data/mapgen/{map_name}.json"
    with open(spec_file, encoding="utf-8") as f:
        desc = fj.parse(f.read()).root
    with open(scene_file, encoding="utf-8") as f:
        scene = fj.parse(f.read())
    if (t := desc.get("terrain")) is not None:
        obj = find_root(scene, text(field(t, "object", what), what), what)
        set_points(obj, terrain_points(t, what + ", terrain"), map_name, what)
    if (rows := desc.get("rows")) is not None:
        cam = field(desc, "camera", what)
        camera = (num(cam.items[0].value, what), num(cam.items[1].value, what))
        for n, r in enumerate(rows.items):
            where = f"{what}, row {n}"
            parent = find_root(scene, text(field(r.value, "parent", where), where), where)
            name, objects = row_objects(r.value, camera, where)
            set_row(parent, name, objects, map_name, where)
    return scene_file, fj.format_text(fj.dump(scene))


def main(argv):
    args = argv[1:]
    check = "--check" in args
    names = [a for a in args if a != "--check"]
    if any(a.startswith("-") for a in names):
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    if not names:
        folder = os.path.join(REPO, "data", "mapgen")
        names = sorted(f[:-5] for f in os.listdir(folder) if f.endswith(".json"))
    status = 0
    for name in names:
        try:
            scene_file, result = generate(name)
            with open(scene_file, encoding="utf-8") as f:
                current = f.read()
        except (OSError, fj.FormatError, GenError, ValueError, AttributeError, IndexError) as e:
            print(f"{name}: {e}", file=sys.stderr)
            status = 1
            continue
        shown = os.path.relpath(scene_file, REPO)
        if result == current:
            continue
        if check:
            print(f"{shown}: not what data/mapgen/{name}.json makes; run tools/gen_maps.py {name}")
            status = 1
        else:
            with open(scene_file, "w", encoding="utf-8") as f:
                f.write(result)
            print(f"wrote {shown}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
