#!/usr/bin/env python3
"""Sanity checks for the level description under levels/.

For every panel file it prints how many objects lie directly on the panel and
compares that with the number the panel must hold. Across all files it reports
duplicate object names, parents that are not a box described earlier, and every
event binding that is not in the binding table below, or that the table asks
for but a file leaves out.

The files are one YAML flow map per line, so a small flow parser is enough and
the tool needs nothing beyond the standard library.

Usage: check_levels.py [LEVELS_DIR]   (default: the levels/ folder of this tree)
Exit status 0 when everything is in order, 1 otherwise.
"""

import os
import sys

# Objects directly on each panel, in the order the window creates the panels.
PANEL_COUNTS = {
    "PnlBeginner": 19,
    "PnlBrickWorld": 131,
    "PnlLev3": 113,
    "PnlBlueWorld": 176,
    "PnlVeskWorld": 140,
    "PnlLev5": 48,
    "PnlStart": 32,
}

# Every event binding of the game: (panel or "window", handler, bound events).
BINDINGS = [
    ("window", "FormActivate", ["Form1.OnActivate", "ApplicationEvents1.OnActivate"]),
    ("window", "FormCreate", ["Form1.OnCreate"]),
    ("window", "FormDeactivate", ["Form1.OnDeactivate", "ApplicationEvents1.OnDeactivate"]),
    ("window", "FormKeyDown", ["Form1.OnKeyDown", "SpellsList.OnKeyDown", "ListBox1.OnKeyDown"]),
    ("window", "FormKeyUp", ["Form1.OnKeyUp"]),
    ("window", "Trigger2PInternetTrigger", ["Label8.OnClick"]),
    ("PnlBeginner", "VeskTrigger14Trigger", ["VeskTrigger14.OnTrigger"]),
    ("PnlBeginner", "VeskTrigger15Trigger", ["VeskTrigger15.OnTrigger"]),
    ("PnlBeginner", "VeskTrigger16Trigger", ["VeskTrigger16.OnTrigger"]),
    ("PnlBeginner", "VeskItem68ItemPickUp", ["VeskItem68.OnItemPickUp"]),
    ("PnlBeginner", "VeskTrigger17Trigger", ["VeskTrigger17.OnTrigger"]),
    ("PnlBeginner", "VeskTrigger18Trigger", ["VeskTrigger18.OnTrigger"]),
    ("PnlBeginner", "VeskTrigger19Trigger", ["VeskTrigger19.OnTrigger"]),
    ("PnlBeginner", "VeskItem69ItemPickUp", ["VeskItem69.OnItemPickUp"]),
    ("PnlBeginner", "VeskTriggerSinglePlayerTrigger", ["VeskTrigger20.OnTrigger"]),
    ("PnlBrickWorld", "VeskItem86ItemPickUp", ["VeskItem27.OnItemPickUp"]),
    ("PnlBrickWorld", "RedPillTrigger", ["RedPill.OnTrigger"]),
    ("PnlBrickWorld", "BluePillTrigger", ["BluePill.OnTrigger"]),
    ("PnlBrickWorld", "VeskTrigger5Trigger", ["VeskTrigger5.OnTrigger"]),
    ("PnlBrickWorld", "VeskTrigger6Trigger", ["VeskTrigger6.OnTrigger"]),
    ("PnlBrickWorld", "VeskTrigger7Trigger", ["VeskTrigger7.OnTrigger"]),
    ("PnlBrickWorld", "VeskTrigger8Trigger", ["VeskTrigger8.OnTrigger"]),
    ("PnlBrickWorld", "ToLev3TrigTrigger", ["ToLev3Trig.OnTrigger"]),
    ("PnlBrickWorld", "VeskTrigger1Trigger", ["VeskTrigger1.OnTrigger"]),
    ("PnlLev3", "GhostDie", ["Ghost.OnDie"]),
    ("PnlLev3", "VeskItem82ItemPickUp", ["VeskItem82.OnItemPickUp"]),
    ("PnlLev3", "VeskItem85ItemPickUp", ["VeskItem85.OnItemPickUp"]),
    ("PnlLev3", "VeskItem86ItemPickUp", ["VeskItem86.OnItemPickUp"]),
    ("PnlLev3", "VeskItem87ItemPickUp", ["VeskItem87.OnItemPickUp"]),
    ("PnlLev3", "Spikes2TrigTrigger", ["Spikes2Trig.OnTrigger"]),
    ("PnlLev3", "Spikes1TrigTrigger", ["Spikes1Trig.OnTrigger"]),
    ("PnlLev3", "VeskTrigger13Trigger", ["VeskTrigger13.OnTrigger"]),
    ("PnlLev3", "VeskTrigger12Trigger", ["VeskTrigger12.OnTrigger"]),
    ("PnlLev3", "VeskTrigger22Trigger", ["VeskTrigger22.OnTrigger"]),
    ("PnlLev3", "BeatLev3TrigTrigger", ["BeatLev3Trig.OnTrigger"]),
    ("PnlBlueWorld", "TrigTradeContTrigger", ["TrigTradeCont.OnTrigger"]),
    ("PnlBlueWorld", "TrigTradeAtkTrigger", ["TrigTradeAtk.OnTrigger"]),
    ("PnlBlueWorld", "TrigTradeLifeTrigger", ["TrigTradeLife.OnTrigger"]),
    ("PnlBlueWorld", "VeskTrigger9Trigger", ["VeskTrigger9.OnTrigger"]),
    ("PnlBlueWorld", "TrigTradeDefTrigger", ["TrigTradeDef.OnTrigger"]),
    ("PnlBlueWorld", "VeskItem138ItemPickUp", ["VeskItem138.OnItemPickUp"]),
    ("PnlBlueWorld", "MoveSpikes41Trigger", ["MoveSpikes41.OnTrigger"]),
    ("PnlBlueWorld", "MoveSpikes42Trigger", ["MoveSpikes42.OnTrigger"]),
    ("PnlBlueWorld", "VeskItem82ItemPickUp", ["VeskItem145.OnItemPickUp", "VeskItem147.OnItemPickUp"]),
    ("PnlBlueWorld", "TrigOdricTrigger", ["TrigOdric.OnTrigger"]),
    ("PnlBlueWorld", "TrigBoss4Trigger", ["TrigBoss4.OnTrigger"]),
    ("PnlBlueWorld", "TrigOrbTrigger", ["TrigOrb.OnTrigger"]),
    ("PnlBlueWorld", "VeskTrigger27Trigger", [
        "VeskTrigger27.OnTrigger", "VeskTrigger10.OnTrigger", "VeskTrigger11.OnTrigger",
        "VeskTrigger23.OnTrigger", "VeskTrigger24.OnTrigger", "VeskTrigger25.OnTrigger",
        "VeskTrigger28.OnTrigger", "VeskTrigger29.OnTrigger", "VeskTrigger30.OnTrigger"]),
    ("PnlBlueWorld", "VeskItem161ItemPickUp", ["VeskItem161.OnItemPickUp"]),
    ("PnlBlueWorld", "VeskItem162ItemPickUp", ["VeskItem162.OnItemPickUp"]),
    ("PnlBlueWorld", "VeskItem163ItemPickUp", ["VeskItem163.OnItemPickUp"]),
    ("PnlBlueWorld", "VeskTrigger26Trigger", ["VeskTrigger26.OnTrigger"]),
    ("PnlVeskWorld", "BeatLevel1Trigger", ["BeatLevel1.OnTrigger"]),
    ("PnlVeskWorld", "OpenSecretDoorTrigger", ["OpenSecretDoor.OnTrigger"]),
    ("PnlVeskWorld", "VeskTrigger2Trigger", ["VeskTrigger2.OnTrigger"]),
    ("PnlVeskWorld", "MoneyTriggerTrigger", ["MoneyTrigger.OnTrigger"]),
    ("PnlVeskWorld", "VeskTrigger3Trigger", ["VeskTrigger3.OnTrigger"]),
    ("PnlVeskWorld", "VeskItem25ItemPickUp", ["VeskItem25.OnItemPickUp"]),
    ("PnlVeskWorld", "WeapBlockTrigger", ["WeapBlock.OnTrigger"]),
    ("PnlVeskWorld", "VeskTrigger4Trigger", ["VeskTrigger4.OnTrigger"]),
    ("PnlVeskWorld", "VeskItem86ItemPickUp", [
        "VeskItem28.OnItemPickUp", "VeskItem89.OnItemPickUp",
        "VeskItem90.OnItemPickUp", "VeskItem91.OnItemPickUp"]),
    ("PnlLev5", "FireGuy2ObjectTouch", ["FireGuy2.OnObjectTouch"]),
    ("PnlLev5", "Ghost2Die", ["FireGuy2.OnDie", "Ghost2.OnDie"]),
    ("PnlLev5", "Ghost2ObjectTouch", ["Ghost2.OnObjectTouch"]),
    ("PnlLev5", "VeskBadguy59Die", ["VeskBadguy59.OnDie"]),
    ("PnlLev5", "VeskBadguy60Die", ["VeskBadguy60.OnDie"]),
    ("PnlLev5", "VeskBadguy63Die", ["VeskBadguy63.OnDie"]),
    ("PnlLev5", "VeskBadguy64Die", ["VeskBadguy64.OnDie"]),
    ("PnlLev5", "VeskTrigger21Trigger", ["VeskTrigger21.OnTrigger"]),
    ("PnlLev5", "VeskItem82ItemPickUp", ["VeskItem180.OnItemPickUp", "VeskItem181.OnItemPickUp"]),
    ("PnlLev5", "VeskTrigger31Trigger", ["VeskTrigger31.OnTrigger"]),
    ("PnlStart", "Trigger2PInternetTrigger", ["TwoPIntLab.OnClick"]),
    ("PnlStart", "VeskTriggerSinglePlayerTrigger", ["SinglePlayerLabel.OnClick"]),
    ("PnlStart", "TriggerBeginnerTrigger", ["BeginnerLabel.OnClick"]),
    ("PnlStart", "TriggerPasswordTrigger", ["PasswordLabel.OnClick"]),
    ("PnlStart", "Vesk2BeforeFight", ["Vesk2.OnBeforeFight"]),
    ("PnlStart", "Vesk2AfterFight", ["Vesk2.OnAfterFight"]),
    ("PnlStart", "VeskBeforeFight", ["Vesk.OnBeforeFight"]),
    ("PnlStart", "VeskAfterFight", ["Vesk.OnAfterFight"]),
    ("PnlStart", "VeskObjectTouch", ["Vesk.OnObjectTouch"]),
    ("PnlStart", "VeskDie", ["Vesk.OnDie"]),
    ("PnlStart", "VeskItemPickUp", ["Vesk.OnItemPickUp"]),
    ("PnlStart", "VeskAfterSpikes", ["Vesk.OnAfterSpikes"]),
    ("PnlStart", "VeskAfterObjTouch", ["Vesk.OnAfterObjTouch"]),
    ("PnlStart", "VeskMove", ["Vesk.OnMove"]),
    ("window", "ControlTimerTimer", ["ControlTimer.OnTimer"]),
    ("window", "GhostTimerTimer", ["GhostTimer.OnTimer"]),
    ("window", "GhostFireTimerTimer", ["GhostFireTimer.OnTimer"]),
]


class ParseError(Exception):
    pass


class FlowParser:
    """Parses one YAML flow node: a map, a list, a quoted or a plain scalar."""

    STOP = ",[]{}"

    def __init__(self, text):
        self.text = text
        self.pos = 0

    def fail(self, what):
        raise ParseError("%s at column %d" % (what, self.pos + 1))

    def skip_blanks(self):
        while self.pos < len(self.text) and self.text[self.pos] in " \t":
            self.pos += 1

    def peek(self):
        self.skip_blanks()
        return self.text[self.pos] if self.pos < len(self.text) else ""

    def expect(self, ch):
        if self.peek() != ch:
            self.fail("expected %r" % ch)
        self.pos += 1

    def at_end(self):
        """True when only blanks or a comment are left."""
        return self.peek() in ("", "#")

    def node(self):
        ch = self.peek()
        if ch == "{":
            return self.flow_map()
        if ch == "[":
            return self.flow_list()
        if ch == '"':
            return self.quoted()
        return self.plain()

    def flow_map(self):
        self.expect("{")
        result = {}
        if self.peek() == "}":
            self.pos += 1
            return result
        while True:
            key = self.quoted() if self.peek() == '"' else self.plain(key=True)
            if not isinstance(key, str) or key == "":
                self.fail("bad key")
            self.expect(":")
            value = self.node()
            if key in result:
                self.fail("key %r given twice" % key)
            result[key] = value
            ch = self.peek()
            if ch == ",":
                self.pos += 1
                continue
            if ch == "}":
                self.pos += 1
                return result
            self.fail("expected ',' or '}'")

    def flow_list(self):
        self.expect("[")
        result = []
        if self.peek() == "]":
            self.pos += 1
            return result
        while True:
            result.append(self.node())
            ch = self.peek()
            if ch == ",":
                self.pos += 1
                continue
            if ch == "]":
                self.pos += 1
                return result
            self.fail("expected ',' or ']'")

    def quoted(self):
        self.expect('"')
        out = []
        while True:
            if self.pos >= len(self.text):
                self.fail("unterminated text")
            ch = self.text[self.pos]
            self.pos += 1
            if ch == '"':
                return "".join(out)
            if ch == "\\":
                if self.pos >= len(self.text):
                    self.fail("dangling escape")
                esc = self.text[self.pos]
                self.pos += 1
                if esc == "n":
                    out.append("\n")
                elif esc in '"\\':
                    out.append(esc)
                else:
                    self.fail("unknown escape \\%s" % esc)
            else:
                out.append(ch)

    def plain(self, key=False):
        self.skip_blanks()
        start = self.pos
        while self.pos < len(self.text):
            ch = self.text[self.pos]
            if ch in self.STOP:
                break
            if ch == ":" and (self.pos + 1 == len(self.text) or self.text[self.pos + 1] == " "):
                break
            if ch == "#" and self.pos > start and self.text[self.pos - 1] == " ":
                break
            self.pos += 1
        word = self.text[start:self.pos].rstrip()
        if word == "":
            self.fail("missing value")
        if key:
            return word
        if word == "true":
            return True
        if word == "false":
            return False
        try:
            return int(word)
        except ValueError:
            return word


def parse_flow(text):
    parser = FlowParser(text)
    value = parser.node()
    if not parser.at_end():
        parser.fail("unexpected text after the value")
    return value


def read_file(path):
    """Returns (head key, head map, [(line number, object map)])."""
    head_key = None
    head = None
    objects = []
    in_objects = False
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            stripped = line.strip()
            if stripped == "" or stripped.startswith("#"):
                continue
            try:
                if line.startswith("window:") or line.startswith("panel:"):
                    if head is not None:
                        raise ParseError("a second window or panel line")
                    head_key, rest = line.split(":", 1)
                    head = parse_flow(rest)
                    if not isinstance(head, dict):
                        raise ParseError("expected a map")
                elif stripped == "objects:":
                    in_objects = True
                elif stripped.startswith("- ") and in_objects:
                    obj = parse_flow(stripped[2:])
                    if not isinstance(obj, dict):
                        raise ParseError("expected a map")
                    objects.append((number, obj))
                else:
                    raise ParseError("unexpected line")
            except ParseError as e:
                raise ParseError("%s:%d: %s" % (path, number, e))
    if head is None:
        raise ParseError("%s: no window or panel line" % path)
    return head_key, head, objects


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    levels = argv[1] if len(argv) > 1 else os.path.normpath(os.path.join(here, "..", "..", "levels"))
    problems = []

    expected = {}  # "Object.Event" -> handler
    handlers = set()
    for _panel, handler, events in BINDINGS:
        handlers.add(handler)
        for ev in events:
            if ev in expected:
                problems.append("binding table names %s twice" % ev)
            expected[ev] = handler

    files = sorted(f for f in os.listdir(levels) if f.endswith(".yaml"))
    seen = {}    # object name -> where it was first described
    found = {}   # "Object.Event" -> (handler, where)
    described = set()

    def bind(owner, obj, where):
        for key, value in obj.items():
            if not key.startswith("On"):
                continue
            handler = str(value)
            event = "%s.%s" % (owner, key)
            found[event] = (handler, where)
            if handler not in handlers:
                problems.append("%s: %s is bound to %s, which is not a known handler" % (where, event, handler))
            elif expected.get(event) != handler:
                problems.append("%s: %s is bound to %s, the binding table has %s"
                                % (where, event, handler, expected.get(event, "no such binding")))

    def name_once(name, where):
        if name in seen:
            problems.append("%s: duplicate name %s (first in %s)" % (where, name, seen[name]))
        else:
            seen[name] = where
        described.add(name)

    for fname in files:
        path = os.path.join(levels, fname)
        try:
            head_key, head, objects = read_file(path)
        except ParseError as e:
            problems.append(str(e))
            continue
        owner = head.get("name")
        name_once(owner, "%s:head" % fname)
        bind(owner, head, fname)
        on_panel = 0
        boxes = set()
        for number, obj in objects:
            where = "%s:%d" % (fname, number)
            if "include" in obj:
                inc = obj["include"]
                if not os.path.exists(os.path.join(levels, "%s.yaml" % inc)):
                    print("note: %s includes %s, which has no file yet" % (where, inc))
                continue
            keys = list(obj)
            if keys[:2] != ["class", "name"]:
                problems.append("%s: class and name must come first" % where)
            name = obj.get("name")
            name_once(name, where)
            parent = obj.get("parent")
            if parent is None:
                on_panel += 1
                if obj.get("class") == "TPanel":
                    boxes.add(name)
            elif parent not in boxes:
                problems.append("%s: parent %s is not a box described earlier in the file" % (where, parent))
            if "rect" in obj:
                rect = obj["rect"]
                if not (isinstance(rect, list) and len(rect) == 4 and all(isinstance(v, int) for v in rect)):
                    problems.append("%s: rect must be four integers" % where)
                elif keys.index("rect") != (3 if parent is not None else 2):
                    problems.append("%s: rect must come right after class, name and parent" % where)
            bind(name, obj, where)
        if head_key == "panel":
            want = PANEL_COUNTS.get(owner)
            status = "ok" if want == on_panel else "expected %s" % want
            print("%-14s %4d objects on the panel  (%s)" % (owner, on_panel, status))
            if want != on_panel:
                problems.append("%s: %d objects on the panel, expected %s" % (fname, on_panel, want))

    for event, handler in expected.items():
        owner = event.split(".")[0]
        if owner in described and event not in found:
            problems.append("%s is described but its %s binding (%s) is missing" % (owner, event.split(".")[1], handler))

    print("%d names in %d files" % (len(seen), len(files)))
    for p in problems:
        print("problem: " + p)
    if problems:
        print("%d problem(s)" % len(problems))
        return 1
    print("no problems")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
