#!/usr/bin/env python3
"""The one layout of Tinkertow's JSON data files (data/README.md, "Layout").

    tools/format_json.py                 rewrite every .json file under data/ in the layout
    tools/format_json.py FILE|DIR ...    only these (folders: every .json file below them)
    tools/format_json.py --check [...]   change nothing; list the files not in the layout, exit 1 if any

The layout, so that a change to the data is a small diff:

- two spaces of indent; a value goes on one line when that line stays within 140 characters (a
  component with a resource path fits), it holds no comment and it nests at most three levels deep (an
  object in a list in an object); otherwise an object has one key a line and a list one item a line;
- a list of at most four numbers (a position, a colour, a point) is always on one line;
- the outermost object always has one key a line; no blank lines; the file ends with one newline;
- "key": value and a, b with one space after the colon and the comma, none inside brackets;
- numbers, strings and key order are kept exactly as written (3.0 stays 3.0);
- comments ("//" and "/* */", which the game's loader allows) are kept as "//" lines above the key or
  item they stood before; a comment before the file's first key is put at the top of the file.

The formatter reads JSON with comments, refuses anything else, and checks that what it writes reads back
as the same values. It is a plain python3 script (standard library only), and a module:
tools/gen_maps.py builds on parse() and dump().
"""

import json
import os
import sys

WIDTH = 140
INDENT = "  "
MAX_INLINE_DEPTH = 3
SHORT_NUMBER_LIST = 4


class FormatError(Exception):
    pass


# ============================================================================================= tree

class Scalar:
    """A string, number, true, false or null, kept as its source text."""

    def __init__(self, raw):
        self.raw = raw


class Member:
    def __init__(self, key, value, comments=None):
        self.key = key  # the key's source text, quotes included
        self.value = value
        self.comments = comments or []


class Item:
    def __init__(self, value, comments=None):
        self.value = value
        self.comments = comments or []


class Object:
    def __init__(self, members=None, trailing=None):
        self.members = members or []
        self.trailing = trailing or []  # comments before the closing brace

    def get(self, key):
        for m in self.members:
            if json.loads(m.key) == key:
                return m.value
        return None

    def set(self, key, value):
        for m in self.members:
            if json.loads(m.key) == key:
                m.value = value
                return
        self.members.append(Member(json.dumps(key, ensure_ascii=False), value))


class Array:
    def __init__(self, items=None, trailing=None):
        self.items = items or []
        self.trailing = trailing or []


class Document:
    def __init__(self, header, root, footer):
        self.header = header  # comments above the root value
        self.root = root
        self.footer = footer  # comments after it


# =========================================================================================== reading

class _Reader:
    def __init__(self, text):
        self.s = text
        self.i = 0
        self.pending = []  # comments read and not yet attached

    def fail(self, what):
        line = self.s.count("\n", 0, self.i) + 1
        col = self.i - (self.s.rfind("\n", 0, self.i) + 1) + 1
        raise FormatError(f"line {line}, column {col}: {what}")

    def skip(self):
        """Skips white space; comments go to self.pending as "// text" lines."""
        s = self.s
        while self.i < len(s):
            c = s[self.i]
            if c in " \t\r\n":
                self.i += 1
            elif s.startswith("//", self.i):
                end = s.find("\n", self.i)
                end = len(s) if end < 0 else end
                self.pending.append(_line_comment(s[self.i + 2:end]))
                self.i = end
            elif s.startswith("/*", self.i):
                end = s.find("*/", self.i + 2)
                if end < 0:
                    self.fail("a /* comment is not closed")
                for line in s[self.i + 2:end].split("\n"):
                    line = line.strip()
                    if line.startswith("*"):
                        line = line[1:]
                    if line.strip():
                        self.pending.append(_line_comment(line))
                self.i = end + 2
            else:
                return

    def take_comments(self):
        c, self.pending = self.pending, []
        return c

    def peek(self):
        self.skip()
        return self.s[self.i] if self.i < len(self.s) else ""

    def expect(self, ch):
        if self.peek() != ch:
            self.fail(f"expected '{ch}'" + (f", got '{self.s[self.i]}'" if self.i < len(self.s) else " at the end"))
        self.i += 1

    def value(self, depth=0):
        if depth > 200:
            self.fail("nested too deeply")
        c = self.peek()
        if c == "{":
            return self.object(depth)
        if c == "[":
            return self.array(depth)
        if c == '"':
            return Scalar(self.string())
        return Scalar(self.literal())

    def string(self):
        s, start = self.s, self.i
        self.i += 1
        while self.i < len(s):
            c = s[self.i]
            if c == "\\":
                self.i += 2
                continue
            if c == '"':
                self.i += 1
                raw = s[start:self.i]
                try:
                    json.loads(raw)
                except ValueError:
                    self.i = start
                    self.fail("bad string")
                return raw
            if c == "\n":
                break
            self.i += 1
        self.i = start
        self.fail("a string is not closed on its line")

    def literal(self):
        s, start = self.s, self.i
        while self.i < len(s) and (s[self.i].isalnum() or s[self.i] in "+-."):
            self.i += 1
        raw = s[start:self.i]
        if not raw:
            self.fail("expected a value" + (f", got '{s[start]}'" if start < len(s) else " at the end"))
        if raw not in ("true", "false", "null"):
            try:
                v = json.loads(raw)
            except ValueError:
                v = None
            if not isinstance(v, (int, float)) or raw != raw.strip():
                self.i = start
                self.fail(f"expected a value, got '{raw}'")
        return raw

    def object(self, depth):
        self.expect("{")
        obj = Object()
        if self.peek() == "}":
            obj.trailing = self.take_comments()
            self.i += 1
            return obj
        while True:
            self.skip()
            comments = self.take_comments()
            if self.peek() != '"':
                self.fail("expected a key in double quotes")
            key = self.string()
            self.expect(":")
            value = self.value(depth + 1)
            obj.members.append(Member(key, value, comments))
            c = self.peek()
            if c == ",":
                self.i += 1
                continue
            if c == "}":
                obj.trailing = self.take_comments()
                self.i += 1
                return obj
            self.fail("expected ',' or '}'")

    def array(self, depth):
        self.expect("[")
        arr = Array()
        if self.peek() == "]":
            arr.trailing = self.take_comments()
            self.i += 1
            return arr
        while True:
            self.skip()
            comments = self.take_comments()
            value = self.value(depth + 1)
            arr.items.append(Item(value, comments))
            c = self.peek()
            if c == ",":
                self.i += 1
                continue
            if c == "]":
                arr.trailing = self.take_comments()
                self.i += 1
                return arr
            self.fail("expected ',' or ']'")


def _line_comment(text):
    text = text.rstrip()
    return "//" + (" " + text.lstrip() if text.strip() else "")


def parse(text):
    """The document of a JSON text with comments; FormatError when it is not one."""
    if text.startswith("\ufeff"):
        text = text[1:]
    r = _Reader(text)
    r.skip()
    header = r.take_comments()
    if r.peek() == "":
        r.fail("no value")
    root = r.value()
    r.skip()
    footer = r.take_comments()
    if r.i < len(r.s):
        r.fail("text after the value")
    # a comment before the first key of the outermost object is the file's comment
    if isinstance(root, Object) and root.members and root.members[0].comments:
        header += root.members[0].comments
        root.members[0].comments = []
    return Document(header, root, footer)


# =========================================================================================== writing

def _depth(node):
    if isinstance(node, Object):
        return 1 + max((_depth(m.value) for m in node.members), default=0)
    if isinstance(node, Array):
        return 1 + max((_depth(i.value) for i in node.items), default=0)
    return 0


def _has_comments(node):
    if isinstance(node, Object):
        return bool(node.trailing) or any(m.comments or _has_comments(m.value) for m in node.members)
    if isinstance(node, Array):
        return bool(node.trailing) or any(i.comments or _has_comments(i.value) for i in node.items)
    return False


def _flat(node):
    if isinstance(node, Object):
        return "{" + ", ".join(m.key + ": " + _flat(m.value) for m in node.members) + "}"
    if isinstance(node, Array):
        return "[" + ", ".join(_flat(i.value) for i in node.items) + "]"
    return node.raw


def _is_short_number_list(node):
    return (isinstance(node, Array) and 0 < len(node.items) <= SHORT_NUMBER_LIST and not _has_comments(node)
            and all(isinstance(i.value, Scalar) and i.value.raw[0] in "-0123456789" for i in node.items))


def _write(node, level, prefix, suffix, out, force_open=False):
    """Appends the lines of node; prefix is what stands before it on its first line (indent, key)."""
    if isinstance(node, Scalar):
        out.append(prefix + node.raw + suffix)
        return
    if not force_open and not _has_comments(node):
        flat = _flat(node)
        if _is_short_number_list(node) or (
                len(prefix) + len(flat) + len(suffix) <= WIDTH and _depth(node) <= MAX_INLINE_DEPTH):
            out.append(prefix + flat + suffix)
            return
    inner = INDENT * (level + 1)
    if isinstance(node, Object):
        out.append(prefix + "{")
        for n, m in enumerate(node.members):
            out.extend(inner + c for c in m.comments)
            _write(m.value, level + 1, inner + m.key + ": ", "," if n + 1 < len(node.members) else "", out)
        close = "}"
    else:
        out.append(prefix + "[")
        for n, it in enumerate(node.items):
            out.extend(inner + c for c in it.comments)
            _write(it.value, level + 1, inner, "," if n + 1 < len(node.items) else "", out)
        close = "]"
    out.extend(inner + c for c in node.trailing)
    out.append(INDENT * level + close + suffix)


def dump(doc):
    """The text of a document in the layout."""
    out = list(doc.header)
    _write(doc.root, 0, "", "", out, force_open=isinstance(doc.root, (Object, Array)) and _flat(doc.root) not in ("{}", "[]"))
    out.extend(doc.footer)
    return "\n".join(out) + "\n"


def value_of(node):
    """The plain python value of a node (numbers as json reads them)."""
    if isinstance(node, Document):
        node = node.root
    return json.loads(_flat(node))


def format_text(text):
    """The text in the layout; FormatError when it is not JSON (with comments)."""
    doc = parse(text)
    result = dump(doc)
    again = parse(result)
    if value_of(again) != value_of(doc) or dump(again) != result:
        raise FormatError("internal error: the layout would change the file's values")
    return result


# ============================================================================ building nodes in code

def number(v):
    """A Scalar for a python number: ints as ints, floats in python's shortest form (19.0, 0.008)."""
    if isinstance(v, bool):
        raise TypeError("not a number")
    if isinstance(v, float):
        if v != v or v in (float("inf"), float("-inf")):
            raise ValueError("JSON has no NaN or infinity")
        if v == 0:
            v = 0.0  # never -0.0
    return Scalar(repr(v))


def node(v):
    """A node for a python value (dict, list, str, int, float, bool, None) or a node itself."""
    if isinstance(v, (Scalar, Object, Array)):
        return v
    if isinstance(v, dict):
        return Object([Member(json.dumps(k, ensure_ascii=False), node(x)) for k, x in v.items()])
    if isinstance(v, (list, tuple)):
        return Array([Item(node(x)) for x in v])
    if isinstance(v, bool) or v is None:
        return Scalar(json.dumps(v))
    if isinstance(v, (int, float)):
        return number(v)
    if isinstance(v, str):
        return Scalar(json.dumps(v, ensure_ascii=False))
    raise TypeError(f"cannot write {type(v).__name__} as JSON")


# ============================================================================================== main

def json_files(paths):
    for p in paths:
        if os.path.isdir(p):
            for folder, dirs, files in os.walk(p):
                dirs.sort()
                for f in sorted(files):
                    if f.endswith(".json"):
                        yield os.path.join(folder, f)
        else:
            yield p


def main(argv):
    args = argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    if any(a.startswith("-") for a in args):
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    if not args:
        args = [os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "data")]
    repo = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
    bad, changed = [], []
    for path in json_files(args):
        # named from the repository's top, where the hint below works
        full = os.path.abspath(path)
        shown = os.path.relpath(full, repo) if full.startswith(repo + os.sep) else path
        try:
            with open(path, encoding="utf-8", newline="") as f:
                text = f.read()
            result = format_text(text)
        except (OSError, UnicodeDecodeError, FormatError) as e:
            bad.append(f"{shown}: {e}")
            continue
        if result == text:
            continue
        changed.append(shown)
        if not check:
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(result)
    for line in bad:
        print(line, file=sys.stderr)
    if check:
        for f in changed:
            print(f"{f}: not in the layout; run tools/format_json.py {f} (from the repository's top)")
        return 1 if bad or changed else 0
    for f in changed:
        print(f"formatted {f}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
