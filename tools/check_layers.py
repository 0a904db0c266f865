#!/usr/bin/env python3
"""Checks the include arrows between the source folders.

    tools/check_layers.py [ROOT]

The engine (platform/) includes nothing of the game and names no game file; among the game folders an
include may point only down the list below, so no two folders ever include each other. Prints each
include that points the wrong way and exits 1 if there is any.
"""
import pathlib
import re
import sys

# Bottom first: a folder may include the folders before it (and platform/), never those after it.
GAME_ORDER = ["core", "components", "driving", "world", "repair", "menus", "store", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.M)


def faults(root):
    found = []
    for path in sorted(root.glob("*/**/*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.relative_to(root).parts[0]
        if folder != "platform" and folder not in GAME_ORDER:
            continue
        for target in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if target == folder or target not in GAME_ORDER + ["platform"]:
                continue
            wrong = (folder == "platform" and target != "platform") or (
                folder != "platform" and target != "platform" and GAME_ORDER.index(target) > GAME_ORDER.index(folder))
            if wrong:
                found.append(f"{path.relative_to(root)}: includes {target}/, which sits above {folder}/")
    return found


def main(argv):
    root = pathlib.Path(argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    found = faults(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
