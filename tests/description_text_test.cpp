// The description's YAML reader against a general YAML library: over every
// file of the game's description and a table of small texts, both must see
// the same tree (kinds, texts, order and the line each node starts on).
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <string>

#include "levels/DescriptionFiles.h"
#include "levels/DescriptionText.h"
#include "levels/Resources.h"

namespace vesk::text {
namespace {

// Empty when the trees agree, else where they part.
std::string Compare(const YAML::Node& expected, const Node& actual, const std::string& path) {
  const std::string at = path + " (line " + std::to_string(actual.Line()) + ")";
  // The four kind checks come first because the steps below ask for texts, items and pairs, which
  // make sense only once both nodes are known to be of one kind.
  if (expected.IsNull() != actual.IsNull()) return at + ": null differs";
  if (expected.IsScalar() != actual.IsScalar()) return at + ": scalar differs";
  if (expected.IsSequence() != actual.IsSequence()) return at + ": list differs";
  if (expected.IsMap() != actual.IsMap()) return at + ": map differs";
  // yaml-cpp counts lines from 0 and our reader from 1, hence the + 1. A null is exempt, since it
  // may have no text of its own to start on, as after "panel:" at the end of a line.
  if (!expected.IsNull() && expected.Mark().line + 1 != actual.Line())
    return at + ": starts on line " + std::to_string(expected.Mark().line + 1);
  if (expected.IsScalar() && expected.Scalar() != actual.Scalar())
    return at + ": '" + actual.Scalar() + "' instead of '" + expected.Scalar() + "'";
  // Equal sizes let both loops below run to expected.size() without leaving the other tree.
  if (expected.size() != actual.size()) return at + ": size differs";
  if (expected.IsSequence()) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
      std::string difference = Compare(expected[i], actual.Item(i), path + "[" + std::to_string(i) + "]");
      if (!difference.empty()) return difference;
    }
  }
  // Pairs are compared by position, not looked up by key, so a changed order counts as a
  // difference. A key is compared as a whole node, because it may itself be a list or a map, as in
  // "{[x]: 1, {y: 2}: 3}".
  if (expected.IsMap()) {
    auto theirs = expected.begin();
    auto ours = actual.begin();
    for (std::size_t i = 0; i < expected.size(); ++i, ++theirs, ++ours) {
      std::string difference = Compare(theirs->first, ours->first, path + ".key" + std::to_string(i));
      if (difference.empty()) difference = Compare(theirs->second, ours->second, path + "." + ours->first.Scalar());
      if (!difference.empty()) return difference;
    }
  }
  return "";
}

// Either reader may throw here. Nothing catches it, so a text that one of them refuses fails the
// calling test instead of passing as equal. The document lives until Compare has returned.
std::string CompareText(const std::string& text) {
  const YAML::Node expected = YAML::Load(text);
  Document document;
  Parse(text, document);
  return Compare(expected, document.Root(), "root");
}

TEST(DescriptionText, ReadsEveryFileOfTheGameAsAGeneralReaderDoes) {
  const char* const files[] = {"Form1.yaml",        "PnlBeginner.yaml",  "PnlBrickWorld.yaml", "PnlLev3.yaml",
                               "PnlBlueWorld.yaml", "PnlVeskWorld.yaml", "PnlLev5.yaml",       "PnlStart.yaml"};
  for (const char* file : files) {
    const std::string* text = EmbeddedWithDescriptionText().Text(file);
    ASSERT_NE(text, nullptr) << file;
    EXPECT_EQ(CompareText(*text), "") << file;
  }
}

TEST(DescriptionText, ReadsTheFormsTheDescriptionUsesAsAGeneralReaderDoes) {
  // The backslashes are doubled for C++, so the readers see \x41, which is "A". In "value#not a
  // comment" the # follows no blank and stays part of the text.
  const char* const texts[] = {
      "window: {name: Form1, Caption: \"VeskGame  (5 levels)\", Width: 701}\nobjects:\n  - {include: PnlStart}\n",
      "# a comment\n\npanel: {name: P, Visible: false}   # after the value\nobjects:\n  # inside\n  - {a: 1}\n\n",
      "objects:\n- [1, 2, 3]\n- {k: [a, b], m: {n: o}}\n",
      "objects: []\nother: {}\n",
      "a: {Caption: \"Hi: there\", B: 'it''s', C: \"tab\\there \\\"q\\\" \\\\ \\x41\\u00e9\"}\n",
      "a: {Text: plain words with  inner blanks  , Num: -126, Colour: 11195903}\n",
      "a: {Empty: \"\", Null: , Tilde: ~, Word: null}\n",
      "a: {rect: [0, 0, 693, 19], Panels: [[\"Player 1\", 53], [\"\", 80]]}\n",
      "a: {key: value#not a comment, url: http://x.y/z}\n",
      "panel: PnlTest\nobjects: []\n",
      "panel:\nobjects: []\n",
      "- window\n- objects\n",
      "just a text\n",
      "",
      "# only a comment\n",
      "a: 1\r\nb: [2]\r\n",
      "a:\n  - x\n  -\n  - {y: 1}\nb: last\n",
      "a:\n  b: 1\n  c:\n    - 2\n",
      "a: {[x]: 1, {y: 2}: 3}\n",
      "a: {x: [ ], y: { }, z: [a, ]}\n",
  };
  for (const char* text : texts) EXPECT_EQ(CompareText(text), "") << text;
}

// What the description never uses is refused with its line; nothing escapes
// but the reader's own error.
TEST(DescriptionText, RefusesWhatTheDescriptionDoesNotUseWithItsLine) {
  struct {
    const char* text;
    int line;
    const char* message;  // a part of it
  } const cases[] = {
      {"a: {b: 1\n", 1, "end of map flow not found"},
      {"a: [1, 2\n  , 3]\n", 1, "end of sequence flow not found"},
      {"a: {b: 1}}\n", 1, "unexpected text after the value"},
      {"a: \"open\n", 1, "end of a quoted text"},
      {"a: 'open\n", 1, "end of a quoted text"},
      {"a: \"bad \\q escape\"\n", 1, "unknown escape"},
      {"a: \"\\x4\"\n", 1, "hexadecimal"},
      {"a: \"\\uD800\"\n", 1, "no character"},
      {"a: &anchor 1\n", 1, "anchors"},
      {"a: *alias\n", 1, "anchors"},
      {"a: !!str 1\n", 1, "tags"},
      {"a: |\n  text\n", 1, "block scalars"},
      {"a: {b: *c}\n", 1, "anchors"},
      {"a: b: c\n", 1, "quote the value"},
      {"a: 1\n  b: 2\n", 2, "enclosing block"},
      {"a: 1\n- b\n", 2, "list item where a key belongs"},
      {"objects:\n  - class: TVeskWall\n", 2, "one flow value"},
      {"a: 1\nplain words\n", 2, "expected 'key: value'"},
      {"---\na: 1\n", 1, "one document"},
      {"a:\n\t- b\n", 2, "tab"},
      {"a: {b: [1, [2, [3]], ,]}\n", 1, "a value is missing"},
      {"a: {: 1}\n", 1, "a value is missing"},
      {"a: {b 1}\n", 1, "expected ':'"},
      {"a: [1, 2 3: x]\n", 1, "expected ',' or ']'"},
      {"a: {b: 1 c: 2}\n", 1, "expected ',' or '}'"},
  };
  // Each case gets a fresh document, so what a refused text left behind cannot reach the next one.
  for (const auto& c : cases) {
    Document document;
    try {
      Parse(c.text, document);
      // Reached only if Parse returned. An exception of another type passes the handler below and
      // fails the test.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ParseError& error) {
      EXPECT_EQ(error.line, c.line) << c.text;
      EXPECT_NE(error.message.find(c.message), std::string::npos) << c.text << " gave: " << error.message;
    }
  }
}

TEST(DescriptionText, RefusesNestingBeyondItsDepth) {
  // The brackets balance, 100000 of each, so depth is the only ground for refusal. A reader that
  // recursed without a limit would exhaust the stack here and end the whole test program.
  const std::string deep = "a: " + std::string(100000, '[') + std::string(100000, ']') + "\n";
  Document document;
  try {
    Parse(deep, document);
    ADD_FAILURE() << "accepted";
  } catch (const ParseError& error) {
    EXPECT_NE(error.message.find("nested too deeply"), std::string::npos) << error.message;
  }
}

}  // namespace
}  // namespace vesk::text
