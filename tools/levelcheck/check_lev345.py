#!/usr/bin/env python3
"""Checks the level files of levels 3, 4 and 5 (PnlLev3, PnlBlueWorld, PnlLev5).

Prints the number of objects of each panel file, reports duplicate object
names, unknown classes and properties, malformed values, and every event
binding that differs from the binding table below (a handler bound to the
wrong object or event, or a binding that is missing from the file).

Each object sits on one line as a YAML flow map, so a small flow-map parser
is enough; the script needs nothing beyond the Python standard library.

Usage: check_lev345.py [LEVELS_DIR]   (default: the levels/ folder of this tree)
Exit status 0 when everything checks out, 1 otherwise.
"""

import os
import re
import sys

# Panel file, object count.
PANELS = [
    ("PnlLev3", 113),
    ("PnlBlueWorld", 176),
    ("PnlLev5", 48),
]

# The event bindings of the three panels: handler -> [(object, event), ...].
BINDINGS = {
    "PnlLev3": [
        ("GhostDie", [("Ghost", "OnDie")]),
        ("VeskItem82ItemPickUp", [("VeskItem82", "OnItemPickUp")]),
        ("VeskItem85ItemPickUp", [("VeskItem85", "OnItemPickUp")]),
        ("VeskItem86ItemPickUp", [("VeskItem86", "OnItemPickUp")]),
        ("VeskItem87ItemPickUp", [("VeskItem87", "OnItemPickUp")]),
        ("Spikes2TrigTrigger", [("Spikes2Trig", "OnTrigger")]),
        ("Spikes1TrigTrigger", [("Spikes1Trig", "OnTrigger")]),
        ("VeskTrigger13Trigger", [("VeskTrigger13", "OnTrigger")]),
        ("VeskTrigger12Trigger", [("VeskTrigger12", "OnTrigger")]),
        ("VeskTrigger22Trigger", [("VeskTrigger22", "OnTrigger")]),
        ("BeatLev3TrigTrigger", [("BeatLev3Trig", "OnTrigger")]),
    ],
    "PnlBlueWorld": [
        ("TrigTradeContTrigger", [("TrigTradeCont", "OnTrigger")]),
        ("TrigTradeAtkTrigger", [("TrigTradeAtk", "OnTrigger")]),
        ("TrigTradeLifeTrigger", [("TrigTradeLife", "OnTrigger")]),
        ("VeskTrigger9Trigger", [("VeskTrigger9", "OnTrigger")]),
        ("TrigTradeDefTrigger", [("TrigTradeDef", "OnTrigger")]),
        ("VeskItem138ItemPickUp", [("VeskItem138", "OnItemPickUp")]),
        ("MoveSpikes41Trigger", [("MoveSpikes41", "OnTrigger")]),
        ("MoveSpikes42Trigger", [("MoveSpikes42", "OnTrigger")]),
        ("VeskItem82ItemPickUp", [("VeskItem145", "OnItemPickUp"),
                                  ("VeskItem147", "OnItemPickUp")]),
        ("TrigOdricTrigger", [("TrigOdric", "OnTrigger")]),
        ("TrigBoss4Trigger", [("TrigBoss4", "OnTrigger")]),
        ("TrigOrbTrigger", [("TrigOrb", "OnTrigger")]),
        ("VeskTrigger27Trigger", [("VeskTrigger27", "OnTrigger"),
                                  ("VeskTrigger10", "OnTrigger"),
                                  ("VeskTrigger11", "OnTrigger"),
                                  ("VeskTrigger23", "OnTrigger"),
                                  ("VeskTrigger24", "OnTrigger"),
                                  ("VeskTrigger25", "OnTrigger"),
                                  ("VeskTrigger28", "OnTrigger"),
                                  ("VeskTrigger29", "OnTrigger"),
                                  ("VeskTrigger30", "OnTrigger")]),
        ("VeskItem161ItemPickUp", [("VeskItem161", "OnItemPickUp")]),
        ("VeskItem162ItemPickUp", [("VeskItem162", "OnItemPickUp")]),
        ("VeskItem163ItemPickUp", [("VeskItem163", "OnItemPickUp")]),
        ("VeskTrigger26Trigger", [("VeskTrigger26", "OnTrigger")]),
    ],
    "PnlLev5": [
        ("FireGuy2ObjectTouch", [("FireGuy2", "OnObjectTouch")]),
        ("Ghost2Die", [("FireGuy2", "OnDie"), ("Ghost2", "OnDie")]),
        ("Ghost2ObjectTouch", [("Ghost2", "OnObjectTouch")]),
        ("VeskBadguy59Die", [("VeskBadguy59", "OnDie")]),
        ("VeskBadguy60Die", [("VeskBadguy60", "OnDie")]),
        ("VeskBadguy63Die", [("VeskBadguy63", "OnDie")]),
        ("VeskBadguy64Die", [("VeskBadguy64", "OnDie")]),
        ("VeskTrigger21Trigger", [("VeskTrigger21", "OnTrigger")]),
        ("VeskItem82ItemPickUp", [("VeskItem180", "OnItemPickUp"),
                                  ("VeskItem181", "OnItemPickUp")]),
        ("VeskTrigger31Trigger", [("VeskTrigger31", "OnTrigger")]),
    ],
}

# What each class may carry in these levels.
CONTROL = {"rect", "Visible", "Tag", "Cursor", "Align", "TabOrder", "Enabled"}
SHAPE = {"Brush.Color", "Brush.Style", "Pen.Color", "Pen.Style", "Pen.Width", "Shape"}
IMAGE = {"Picture", "AutoSize", "Transparent", "Stretch", "Center"}
PERSON = IMAGE | {
    "Stats.PersonName", "Stats.Magic", "Stats.Experience", "Stats.LifePoints",
    "Stats.AttackPower", "Stats.DefendPower", "Stats.Cash", "Stats.Score",
    "OnBeforeFight", "OnAfterFight", "OnObjectTouch", "OnDie", "OnDestroySpikes",
    "OnTrigger", "OnItemPickUp", "OnAfterSpikes", "OnAfterObjTouch", "OnMove",
}
CLASSES = {
    "TShape": SHAPE,
    "TVeskWall": SHAPE | {"OnObjectTouch"},
    "TVeskPortal": SHAPE | {"OnObjectTouch", "World"},
    "TVeskSpikes": SHAPE | {"OnObjectTouch", "Correct", "WrongPenalty", "Total", "CRandom"},
    "TVeskTrigger": SHAPE | {"OnTrigger", "DeleteOnTrigger"},
    "TVeskItem": IMAGE | {"OnItemPickUp", "CashValue", "LifePoints", "AttackValue",
                          "DefendValue", "ItemName"},
    "TVeskBadguy": PERSON,
    "TLabel": {"Caption", "Font.Name", "Font.Height", "Font.Style", "Font.Color",
               "Transparent", "WordWrap", "AutoSize", "OnClick"},
}

COLOURS = {
    "clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple", "clTeal",
    "clGray", "clSilver", "clRed", "clLime", "clYellow", "clBlue", "clFuchsia",
    "clAqua", "clWhite", "clMoneyGreen", "clSkyBlue", "clCream", "clMedGray",
    "clWindowText", "clWindow", "clBtnFace",
}
INT_PROPS = {
    "Tag", "TabOrder", "Pen.Width", "Total", "Correct", "WrongPenalty",
    "CashValue", "LifePoints", "AttackValue", "DefendValue", "Font.Height",
    "Stats.Magic", "Stats.Experience", "Stats.LifePoints", "Stats.AttackPower",
    "Stats.DefendPower", "Stats.Cash", "Stats.Score",
}
BOOL_PROPS = {"Visible", "Enabled", "AutoSize", "Transparent", "Stretch", "Center",
              "WordWrap", "CRandom", "DeleteOnTrigger"}
TEXT_PROPS = {"Caption", "Font.Name", "ItemName", "Stats.PersonName", "World"}
ENUMS = {
    "Brush.Style": {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
                    "bsBDiagonal", "bsCross", "bsDiagCross"},
    "Pen.Style": {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear"},
    "Shape": {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse",
              "stCircle"},
    "Cursor": {"crDefault", "crHandPoint"},
    "Align": {"alNone", "alTop", "alClient"},
}


class ParseError(Exception):
    pass


class Quoted(str):
    """A text written in double quotes: never read as a number or a bool."""


class FlowParser:
    """Reads one YAML flow value: a map, a list, a quoted or a plain scalar."""

    ESCAPES = {'"': '"', "\\": "\\", "n": "\n", "t": "\t", "/": "/"}

    def __init__(self, text):
        self.text = text
        self.pos = 0

    def error(self, message):
        raise ParseError("%s at column %d" % (message, self.pos + 1))

    def skip_blanks(self):
        while self.pos < len(self.text) and self.text[self.pos] in " \t":
            self.pos += 1

    def peek(self):
        return self.text[self.pos] if self.pos < len(self.text) else ""

    def expect(self, char):
        self.skip_blanks()
        if self.peek() != char:
            self.error("expected %r" % char)
        self.pos += 1

    def value(self):
        self.skip_blanks()
        char = self.peek()
        if char == "{":
            return self.mapping()
        if char == "[":
            return self.sequence()
        if char == '"':
            return self.quoted()
        if char == "'":
            self.error("single-quoted texts are not used in the level files")
        return self.plain()

    def mapping(self):
        self.expect("{")
        result = []  # a list of pairs: the order of the properties matters
        self.skip_blanks()
        if self.peek() == "}":
            self.pos += 1
            return result
        while True:
            self.skip_blanks()
            key = self.key()
            self.expect(":")
            if self.peek() not in " \t":
                self.error("a blank must follow the colon")
            result.append((key, self.value()))
            self.skip_blanks()
            char = self.peek()
            self.pos += 1
            if char == "}":
                return result
            if char != ",":
                self.pos -= 1
                self.error("expected ',' or '}'")

    def sequence(self):
        self.expect("[")
        result = []
        self.skip_blanks()
        if self.peek() == "]":
            self.pos += 1
            return result
        while True:
            result.append(self.value())
            self.skip_blanks()
            char = self.peek()
            self.pos += 1
            if char == "]":
                return result
            if char != ",":
                self.pos -= 1
                self.error("expected ',' or ']'")

    def key(self):
        start = self.pos
        while self.pos < len(self.text) and self.text[self.pos] not in ":,{}[]\" \t":
            self.pos += 1
        if self.pos == start:
            self.error("expected a property name")
        return self.text[start:self.pos]

    def quoted(self):
        self.pos += 1
        out = []
        while True:
            if self.pos >= len(self.text):
                self.error("unterminated quoted text")
            char = self.text[self.pos]
            self.pos += 1
            if char == '"':
                return Quoted("".join(out))
            if char == "\\":
                escape = self.peek()
                if escape not in self.ESCAPES:
                    self.error("unknown escape \\%s" % escape)
                out.append(self.ESCAPES[escape])
                self.pos += 1
            else:
                out.append(char)

    def plain(self):
        start = self.pos
        while self.pos < len(self.text):
            char = self.text[self.pos]
            if char in ",{}[]":
                break
            if char == ":" and self.text[self.pos + 1:self.pos + 2] in (" ", ""):
                self.error("a plain text must not hold ': '; quote it")
            if char == "#" and self.pos > start and self.text[self.pos - 1] == " ":
                break
            self.pos += 1
        word = self.text[start:self.pos].strip()
        if not word:
            self.error("expected a value")
        if re.fullmatch(r"[-+]?[0-9]+", word):
            return int(word)
        if word in ("true", "false"):
            return word == "true"
        if word.lower() in ("true", "false", "yes", "no", "on", "off", "null", "~"):
            self.error("%r would be read as a bool or null; quote it" % word)
        return word


def parse_line_map(text):
    """Parses '{...}' with an optional trailing comment; returns the pairs."""
    parser = FlowParser(text)
    parser.skip_blanks()
    if parser.peek() != "{":
        parser.error("expected '{'")
    pairs = parser.mapping()
    rest = text[parser.pos:].strip()
    if rest and not rest.startswith("#"):
        raise ParseError("unexpected text after the map: %r" % rest)
    return pairs


def read_panel_file(path, problems):
    """Returns (panel pairs, [(line number, object pairs), ...])."""
    panel = None
    objects = []
    in_objects = False
    with open(path, encoding="utf-8") as handle:
        for number, raw in enumerate(handle, 1):
            line = raw.rstrip("\n")
            if "\t" in line:
                problems.append("%s:%d: tab character" % (path, number))
            stripped = line.strip()
            if not stripped or stripped.startswith("#"):
                continue
            try:
                if line.startswith("panel:"):
                    panel = parse_line_map(line[len("panel:"):])
                elif line.rstrip() == "objects:":
                    in_objects = True
                elif in_objects and line.startswith("  - "):
                    objects.append((number, parse_line_map(line[4:])))
                else:
                    problems.append("%s:%d: unexpected line" % (path, number))
            except ParseError as err:
                problems.append("%s:%d: %s" % (path, number, err))
    if panel is None:
        problems.append("%s: no panel line" % path)
    return panel, objects


def check_value(where, cls, key, value, problems):
    if key.startswith("On"):
        if not isinstance(value, str) or not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", value):
            problems.append("%s: %s must name a handler" % (where, key))
    elif key == "rect":
        if not (isinstance(value, list) and len(value) == 4
                and all(type(v) is int for v in value)):
            problems.append("%s: rect must be [Left, Top, Width, Height]" % where)
        elif value[2] <= 0 or value[3] <= 0:
            problems.append("%s: rect with an empty size" % where)
    elif key in INT_PROPS:
        if type(value) is not int:
            problems.append("%s: %s must be an integer" % (where, key))
    elif key in BOOL_PROPS:
        if type(value) is not bool:
            problems.append("%s: %s must be true or false" % (where, key))
    elif key in TEXT_PROPS:
        if not isinstance(value, str):
            problems.append("%s: %s must be a text" % (where, key))
    elif key in ("Brush.Color", "Pen.Color", "Font.Color"):
        if not (type(value) is int or value in COLOURS):
            problems.append("%s: %s %r is no colour" % (where, key, value))
    elif key == "Font.Style":
        if not (isinstance(value, list) and all(v in ("fsBold", "fsItalic",
                "fsUnderline", "fsStrikeOut") for v in value)):
            problems.append("%s: bad Font.Style" % where)
    elif key == "Picture":
        if not (isinstance(value, str) and re.fullmatch(r"Pic[A-Za-z0-9]+", value)):
            problems.append("%s: bad Picture %r" % (where, value))
    elif key in ENUMS:
        if value not in ENUMS[key]:
            problems.append("%s: %s %r unknown" % (where, key, value))


def check_panel(levels_dir, panel_name, expected, all_names, problems):
    path = os.path.join(levels_dir, panel_name + ".yaml")
    if not os.path.exists(path):
        problems.append("%s: missing" % path)
        return 0
    panel, objects = read_panel_file(path, problems)
    if panel is not None:
        panel_props = dict(panel)
        if panel_props.get("name") != panel_name:
            problems.append("%s: the panel line names %r" % (path, panel_props.get("name")))

    table = {}
    handlers = set()
    for handler, targets in BINDINGS[panel_name]:
        handlers.add(handler)
        for target in targets:
            table[target] = handler

    found = set()
    for number, pairs in objects:
        keys = [k for k, _ in pairs]
        props = dict(pairs)
        where = "%s:%d" % (path, number)
        if len(keys) != len(set(keys)):
            problems.append("%s: a property is written twice" % where)
        if keys[:2] != ["class", "name"]:
            problems.append("%s: class and name must come first" % where)
            continue
        cls, name = props["class"], props["name"]
        where += " (%s)" % name
        if "rect" in props and keys[2] != "rect":
            problems.append("%s: rect must come right after the name" % where)
        if "rect" not in props:
            problems.append("%s: no rect" % where)
        if name in all_names:
            problems.append("%s: duplicate name, first at %s" % (where, all_names[name]))
        else:
            all_names[name] = "%s:%d" % (path, number)
        if cls not in CLASSES:
            problems.append("%s: unknown class %s" % (where, cls))
            continue
        for key, value in pairs[2:]:
            if key not in CLASSES[cls] and key not in CONTROL:
                problems.append("%s: %s has no property %s" % (where, cls, key))
                continue
            check_value(where, cls, key, value, problems)
            if key.startswith("On"):
                wanted = table.get((name, key))
                if wanted is None:
                    problems.append("%s: %s = %s is not in the binding table"
                                    % (where, key, value))
                elif wanted != value:
                    problems.append("%s: %s = %s, the binding table says %s"
                                    % (where, key, value, wanted))
                elif value not in handlers:
                    problems.append("%s: unknown handler %s" % (where, value))
                found.add((name, key))

    for (name, event), handler in table.items():
        if (name, event) not in found:
            problems.append("%s: binding %s.%s -> %s is missing"
                            % (path, name, event, handler))

    count = len(objects)
    if count != expected:
        problems.append("%s: %d objects, expected %d" % (path, count, expected))
    return count


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    levels_dir = argv[1] if len(argv) > 1 else os.path.join(here, "..", "..", "levels")
    problems = []
    all_names = {}
    for panel_name, expected in PANELS:
        count = check_panel(levels_dir, panel_name, expected, all_names, problems)
        print("%-14s %4d objects (expected %d)" % (panel_name, count, expected))
    for problem in problems:
        print(problem)
    print("OK" if not problems else "%d problem(s)" % len(problems))
    return 0 if not problems else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
