/*
 * Turns description text, written in a small part of YAML, into a tree of nodes kept by a
 * Document, which callers walk through Node handles that may be empty. Parser cuts the text into
 * lines and descends block by block, comparing indentation; a value that starts on a line is read
 * by the flow functions, which move one shared cursor along it. Scalars stay text, with no
 * conversion to numbers. The first fault throws a ParseError with its line, and the root is set
 * last, so a failed parse sets none.
 */
#include "levels/DescriptionText.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace vesk::text {

namespace {
// Scalar() returns a reference, so nodes without text need a string that outlives the call.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}
}  // namespace

// A handle without data is not null: IsNull tells a key written without a value from a key that is
// absent.
bool Node::IsNull() const { return data_ && data_->kind == NodeData::Kind::Null; }
bool Node::IsScalar() const { return data_ && data_->kind == NodeData::Kind::Scalar; }
bool Node::IsSequence() const { return data_ && data_->kind == NodeData::Kind::Sequence; }
bool Node::IsMap() const { return data_ && data_->kind == NodeData::Kind::Map; }
const std::string& Node::Scalar() const { return IsScalar() ? data_->scalar : EmptyText(); }
// Parsed lines count from 1, so 0 means there is no node.
int Node::Line() const { return data_ ? data_->line : 0; }

std::size_t Node::size() const {
  if (IsSequence()) return data_->items.size();
  if (IsMap()) return data_->pairs.size();
  return 0;
}

// A wrong kind or an index past the end gives an empty handle, so lookups can be chained and
// tested once at the end.
Node Node::Item(std::size_t index) const {
  return IsSequence() && index < data_->items.size() ? Node(data_->items[index]) : Node();
}

// Searches in written order, so of two equal keys, which the parser does not refuse, the first one
// wins. Keys that are null or collections never match.
Node Node::operator[](const char* key) const {
  if (!IsMap()) return Node();
  for (const auto& [k, v] : data_->pairs)
    if (k->kind == NodeData::Kind::Scalar && k->scalar == key) return Node(v);
  return Node();
}

// Both ends get index 0 for a missing, null or scalar node, so the dereferences below, which do
// not test data_, are not reached in a loop from begin to end.
Node::Iterator Node::begin() const { return Iterator(data_, 0); }
Node::Iterator Node::end() const { return Iterator(data_, size()); }

Node Node::Iterator::operator*() const {
  return data_->kind == NodeData::Kind::Sequence ? Node(data_->items[index_]) : Node();
}

// The pointer leads into the iterator itself: the next use of -> on it overwrites the pair, and
// the pair ends with the iterator.
const NodePair* Node::Iterator::operator->() const {
  if (data_->kind == NodeData::Kind::Map) pair_ = {Node(data_->pairs[index_].first), Node(data_->pairs[index_].second)};
  return &pair_;
}

// The parser holds the returned reference while it makes more nodes (a map stays open during its
// nested values), so nodes_ must not move its elements as it grows.
NodeData& Document::Make(NodeData::Kind kind, int line) {
  NodeData& node = nodes_.emplace_back();
  node.kind = kind;
  node.line = line;
  return node;
}

namespace {

// Blocks and flow collections share this count, since a flow value starts at the depth of its
// block. It bounds the recursion, so that a long run of opening brackets ends in a ParseError and
// not in an exhausted stack.
constexpr int kDeepest = 64;

// The block functions take a line index by reference and leave it on the next line to read; the
// flow functions work within one line through pos_. Scalars are copied out of the text, so the
// finished tree does not depend on it.
class Parser {
 public:
  Parser(const std::string& text, Document& document) : text_(text), doc_(document) { SplitLines(); }

  void Run() {
    std::size_t at = NextContent(0);
    if (at == lines_.size()) {
      doc_.SetRoot(&doc_.Make(NodeData::Kind::Null, 1));
      return;
    }
    // The first content line sets the root's indentation, which need not be 0.
    const NodeData* root = Block(at, Indent(at), 0);
    // A root of one plain value leaves the index just behind its line, so blank lines and comments
    // are skipped before anything left counts as a fault. With "a: 1" and then "  b: 2", the map
    // ends at the deeper line, which is refused here.
    at = NextContent(at);
    if (at < lines_.size()) Fail(lines_[at].number, "unexpected text at the level of an enclosing block");
    doc_.SetRoot(root);
  }

 private:
  struct Line {
    int number;
    std::string_view text;  // without the line break
  };

  void SplitLines() {
    std::string_view all(text_);
    int number = 1;
    std::size_t start = 0;
    // With <= a text that ends in a line break gives a last empty line, and an empty text gives
    // one line: "a\n" has size 2, so the start positions 0 and 2 each give a line and 3 ends the
    // loop.
    while (start <= all.size()) {
      std::size_t end = all.find('\n', start);
      if (end == std::string_view::npos) end = all.size();
      std::string_view line = all.substr(start, end - start);
      // Files with CR LF line ends would otherwise keep the CR at the end of their values.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back({number++, line});
      start = end + 1;
    }
  }

  [[noreturn]] static void Fail(int line, const std::string& message) { throw ParseError{line, message}; }

  static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

  // Blank lines and comment lines carry nothing.
  bool IsContent(std::size_t index) const {
    for (char c : lines_[index].text) {
      if (c == '#') return false;
      if (!IsBlank(c)) return true;
    }
    return false;
  }

  // Gives lines_.size() when no content is left, which callers must test before they use the
  // index.
  std::size_t NextContent(std::size_t index) {
    while (index < lines_.size() && !IsContent(index)) ++index;
    return index;
  }

  std::size_t Indent(std::size_t index) const {
    const std::string_view text = lines_[index].text;
    std::size_t indent = 0;
    while (indent < text.size() && text[indent] == ' ') ++indent;
    // Blank lines may hold tabs, since callers ask for the indentation of content lines.
    if (indent < text.size() && text[indent] == '\t') Fail(lines_[index].number, "a tab in the indentation");
    return indent;
  }

  static bool IsItem(std::string_view rest) {
    // The blank after the dash matters: "- 5" is an item, "-5" a plain value.
    return rest.size() >= 1 && rest[0] == '-' && (rest.size() == 1 || rest[1] == ' ');
  }

  // Where a block key's colon is: the first ": " (or a final ':') outside
  // quotes and brackets, or npos.
  static std::size_t KeyColon(std::string_view rest) {
    // A line that starts with a quote or bracket is a flow value, so a quoted key can stand in a
    // flow map but not at block level.
    if (rest.empty() || rest[0] == '"' || rest[0] == '\'' || rest[0] == '{' || rest[0] == '[')
      return std::string_view::npos;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      const char c = rest[i];
      if (c == '#' && i > 0 && IsBlank(rest[i - 1])) return std::string_view::npos;
      // In "time: 10:30" this gives 4; the later colon has no blank after it, so "10:30" alone is
      // a plain value.
      if (c == ':' && (i + 1 == rest.size() || IsBlank(rest[i + 1]))) return i;
    }
    return std::string_view::npos;
  }

  // A block starting at line `index` whose lines are indented by `indent`;
  // `index` ends on the first line after it.
  const NodeData* Block(std::size_t& index, std::size_t indent, int depth) {
    if (depth > kDeepest) Fail(lines_[index].number, "nested too deeply");
    const int number = lines_[index].number;
    const std::string_view rest = lines_[index].text.substr(indent);
    // Items are tested first because "- a: 1" also has a key colon; as a list it reaches the
    // message that tells how to write it.
    if (IsItem(rest)) return BlockSequence(index, indent, depth);
    if (KeyColon(rest) != std::string_view::npos) return BlockMap(index, indent, depth);
    // A plain value takes a single line. A further line of text below it is not joined on, and
    // ends up refused by a caller.
    const NodeData* node = FlowLine(number, lines_[index].text, indent, depth, false);
    ++index;
    return node;
  }

  const NodeData* BlockSequence(std::size_t& index, std::size_t indent, int depth) {
    NodeData& list = doc_.Make(NodeData::Kind::Sequence, lines_[index].number);
    // A line at the same indentation that is no item ends the list without a fault. This lets a
    // list stand at its key's own indentation: after "a:" and "- 1", the line "b: 2" goes back to
    // the map.
    while (index < lines_.size() && Indent(index) == indent && IsItem(lines_[index].text.substr(indent))) {
      const int number = lines_[index].number;
      const std::size_t start = indent + 1;
      if (OnlyBlanksOrComment(lines_[index].text, start)) {
        // Nested moves the index itself. It is told that there is no key, so in "-" followed by "-
        // 2" the second dash starts the next item and the first item is null.
        list.items.push_back(Nested(index, indent, depth, number, false));
      } else {
        std::size_t at = start;
        while (at < lines_[index].text.size() && IsBlank(lines_[index].text[at])) ++at;
        if (KeyColon(lines_[index].text.substr(at)) != std::string_view::npos)
          Fail(number, "write a list item as one flow value, e.g. {class: ..., name: ...}");
        list.items.push_back(FlowLine(number, lines_[index].text, at, depth, false));
        index = NextContent(index + 1);
      }
    }
    return &list;
  }

  const NodeData* BlockMap(std::size_t& index, std::size_t indent, int depth) {
    NodeData& map = doc_.Make(NodeData::Kind::Map, lines_[index].number);
    // Deeper or shallower lines end the map and are left to the caller; at this indentation each
    // line has to be a key.
    while (index < lines_.size() && Indent(index) == indent) {
      const std::string_view text = lines_[index].text;
      const int number = lines_[index].number;
      const std::string_view rest = text.substr(indent);
      const std::size_t colon = KeyColon(rest);
      if (colon == std::string_view::npos) {
        if (IsItem(rest)) Fail(number, "a list item where a key belongs");
        Fail(number, "expected 'key: value'");
      }
      NodeData& key = doc_.Make(NodeData::Kind::Scalar, number);
      // Trimming accepts blanks before the colon, as in "name : x", and must come before the check
      // for an empty name.
      key.scalar = std::string(Trimmed(rest.substr(0, colon)));
      CheckPlain(number, key.scalar);
      // Counted from the start of the whole line, as FlowLine expects: "  size: 4" has indent 2
      // and colon 4, so the start is 7, the blank before the 4.
      const std::size_t start = indent + colon + 1;
      if (OnlyBlanksOrComment(text, start)) {
        map.pairs.emplace_back(&key, Nested(index, indent, depth, number, true));
      } else {
        map.pairs.emplace_back(&key, FlowLine(number, text, start, depth, true));
        index = NextContent(index + 1);
      }
    }
    return &map;
  }

  // The value under a key or item with nothing after it on its line: the
  // block on the following lines, or null. Under a key, a list may stand at
  // the key's own indentation.
  const NodeData* Nested(std::size_t& index, std::size_t indent, int depth, int number, bool underKey) {
    // The next content line decides by its indentation: deeper means it is the value, otherwise
    // the value is null and that line belongs to the caller or a block further out.
    std::size_t next = NextContent(index + 1);
    if (next < lines_.size()) {
      const std::size_t inner = Indent(next);
      if (inner > indent || (underKey && inner == indent && IsItem(lines_[next].text.substr(inner)))) {
        index = next;
        const NodeData* node = Block(index, inner, depth + 1);
        // Block may stop on a blank or comment line after a plain value; the callers' loops
        // compare indentation and need a content line or the end.
        index = NextContent(index);
        return node;
      }
    }
    index = next;
    // The null node carries the line of its key or item, where a message about the missing value
    // belongs.
    return &doc_.Make(NodeData::Kind::Null, number);
  }

  static bool OnlyBlanksOrComment(std::string_view text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
      // A '#' starts a comment here at the start of the line or after a blank.
      if (text[i] == '#' && (i == 0 || IsBlank(text[i - 1]))) return true;
      if (!IsBlank(text[i])) return false;
    }
    return true;
  }

  static std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
  }

  static void CheckPlain(int number, const std::string& text) {
    if (text.empty()) Fail(number, "a key without a name");
    const char c = text[0];
    if (std::strchr("&*!|>%@`?", c)) Fail(number, "anchors, aliases, tags and block scalars are not used here");
  }

  // One flow value from `at` to the end of the line (a comment aside).
  const NodeData* FlowLine(int number, std::string_view text, std::size_t at, int depth, bool afterKey) {
    // Sets the cursor that the flow functions share; they have to be reached through here, or they
    // would read the line of an earlier value.
    line_ = number;
    text_line_ = text;
    pos_ = at;
    SkipBlanks();
    const NodeData* node = nullptr;
    // Other first characters give a plain value at block level, where commas and brackets are
    // ordinary: "caption: Save, then quit" is one text.
    if (pos_ < text.size() && (text[pos_] == '{' || text[pos_] == '[' || text[pos_] == '"' || text[pos_] == '\''))
      node = Flow(depth);
    else
      node = Plain(false, afterKey);
    SkipBlanks();
    if (pos_ < text.size() && text[pos_] != '#') Fail(number, "unexpected text after the value");
    return node;
  }

  void SkipBlanks() {
    while (pos_ < text_line_.size() && IsBlank(text_line_[pos_])) ++pos_;
  }

  // The '\0' at the end of the line equals none of the marks the callers look for, so they can
  // compare without a bounds test.
  char Peek() const { return pos_ < text_line_.size() ? text_line_[pos_] : '\0'; }
  bool AtEnd() const { return pos_ >= text_line_.size(); }

  const NodeData* Flow(int depth) {
    if (depth > kDeepest) Fail(line_, "nested too deeply");
    SkipBlanks();
    // Flow values do not go on to the next line, so the end of the line is a fault wherever a
    // value is due.
    if (AtEnd()) Fail(line_, "a value is missing; flow collections close on their own line");
    const char c = Peek();
    if (c == '{') return FlowMap(depth);
    if (c == '[') return FlowSequence(depth);
    if (c == '"') return DoubleQuoted();
    if (c == '\'') return SingleQuoted();
    return Plain(true, false);
  }

  const NodeData* FlowMap(int depth) {
    NodeData& map = doc_.Make(NodeData::Kind::Map, line_);
    ++pos_;
    for (;;) {
      SkipBlanks();
      if (AtEnd()) Fail(line_, "end of map flow not found on its line");
      // Tested before each key, which admits both "{}" and a comma after the last pair.
      if (Peek() == '}') {
        ++pos_;
        return &map;
      }
      // Keys are read like values and so may be quoted. A plain key needs a blank or an indicator
      // after its colon: "{a:1}" reads "a:1" as the key and fails at the brace, while {"a":1} is
      // accepted.
      const NodeData* key = Flow(depth + 1);
      SkipBlanks();
      if (Peek() != ':') Fail(line_, "expected ':' after a key");
      ++pos_;
      SkipBlanks();
      // In "{a:, b: 2}" the value of a is null; Flow would refuse the comma as a missing value.
      const NodeData* value =
          (Peek() == ',' || Peek() == '}') ? &doc_.Make(NodeData::Kind::Null, line_) : Flow(depth + 1);
      map.pairs.emplace_back(key, value);
      SkipBlanks();
      if (Peek() == ',') {
        ++pos_;
      } else if (Peek() != '}') {
        Fail(line_, AtEnd() ? "end of map flow not found on its line" : "expected ',' or '}'");
      }
    }
  }

  const NodeData* FlowSequence(int depth) {
    NodeData& list = doc_.Make(NodeData::Kind::Sequence, line_);
    ++pos_;
    for (;;) {
      SkipBlanks();
      if (AtEnd()) Fail(line_, "end of sequence flow not found on its line");
      // As in maps, a last comma is allowed: "[8, 16,]" has two items. "[8,,16]" fails, because
      // Plain finds a comma where a value should start.
      if (Peek() == ']') {
        ++pos_;
        return &list;
      }
      list.items.push_back(Flow(depth + 1));
      SkipBlanks();
      if (Peek() == ',') {
        ++pos_;
      } else if (Peek() != ']') {
        Fail(line_, AtEnd() ? "end of sequence flow not found on its line" : "expected ',' or ']'");
      }
    }
  }

  // A plain value: in a flow collection it ends at , [ ] { } and at a ':'
  // before a blank or an indicator; at block level it runs to the end of the
  // line. Both end before " #".
  const NodeData* Plain(bool inFlow, bool afterKey) {
    SkipBlanks();
    const std::size_t start = pos_;
    const char first = Peek();
    // strchr also finds the '\0' that ends its list, so without the first test a value missing at
    // the end of the line would be refused as an anchor.
    if (first != '\0' && std::strchr("&*!|>%@`", first))
      Fail(line_, "anchors, aliases, tags and block scalars are not used here");
    if (inFlow && (first == ',' || first == ']' || first == '}' || first == ':')) Fail(line_, "a value is missing");
    while (!AtEnd()) {
      const char c = Peek();
      // A '#' inside a word belongs to it, as in "A#1".
      if (c == '#' && pos_ > start && IsBlank(text_line_[pos_ - 1])) break;
      if (inFlow && (c == ',' || c == '[' || c == ']' || c == '{' || c == '}')) break;
      if (c == ':') {
        const char next = pos_ + 1 < text_line_.size() ? text_line_[pos_ + 1] : '\0';
        // A colon within a word stays in the value, as in "10:30". In a flow collection the word
        // ends here and the caller judges the colon: FlowMap takes it after a key, FlowSequence
        // refuses it.
        if (next == '\0' || IsBlank(next) || (inFlow && std::strchr(",[]{}", next))) {
          if (inFlow) break;
          Fail(line_, afterKey ? "a second ':' in a value; quote the value" : "a key where a value belongs");
        }
      }
      ++pos_;
    }
    // The loop also took the blanks before a comma, bracket or comment, so they are cut off here.
    const std::string_view word = Trimmed(text_line_.substr(start, pos_ - start));
    // Just these spellings are null; "nULL" is text, and so is a quoted "null", since the quoted
    // readers do not come through here.
    if (word.empty() || word == "~" || word == "null" || word == "Null" || word == "NULL")
      return &doc_.Make(NodeData::Kind::Null, line_);
    if (word == "---" || word == "...") Fail(line_, "one document per file");
    NodeData& node = doc_.Make(NodeData::Kind::Scalar, line_);
    node.scalar = std::string(word);
    return &node;
  }

  const NodeData* SingleQuoted() {
    // A quoted text is a scalar even when empty, unlike an empty plain value, which is null.
    NodeData& node = doc_.Make(NodeData::Kind::Scalar, line_);
    ++pos_;
    for (;;) {
      if (AtEnd()) Fail(line_, "end of a quoted text not found on its line");
      const char c = text_line_[pos_++];
      if (c == '\'') {
        // Two quotes in a row stand for one: in 'it''s' the first is followed by another, which is
        // skipped, and a single one is added. Backslashes have no meaning here.
        if (Peek() != '\'') return &node;
        ++pos_;
      }
      node.scalar += c;
    }
  }

  const NodeData* DoubleQuoted() {
    NodeData& node = doc_.Make(NodeData::Kind::Scalar, line_);
    ++pos_;
    for (;;) {
      if (AtEnd()) Fail(line_, "end of a quoted text not found on its line");
      const char c = text_line_[pos_++];
      if (c == '"') return &node;
      if (c != '\\') {
        node.scalar += c;
        continue;
      }
      // A backslash at the end of the line does not continue the text on the next one.
      if (AtEnd()) Fail(line_, "end of a quoted text not found on its line");
      const char e = text_line_[pos_++];
      switch (e) {
        case '0':
          node.scalar += '\0';
          break;
        case 'a':
          node.scalar += '\a';
          break;
        case 'b':
          node.scalar += '\b';
          break;
        case 't':
          node.scalar += '\t';
          break;
        case '\t':
          node.scalar += '\t';
          break;
        case 'n':
          node.scalar += '\n';
          break;
        case 'v':
          node.scalar += '\v';
          break;
        case 'f':
          node.scalar += '\f';
          break;
        case 'r':
          node.scalar += '\r';
          break;
        case 'e':
          node.scalar += '\x1b';
          break;
        case ' ':
          node.scalar += ' ';
          break;
        case '"':
          node.scalar += '"';
          break;
        case '/':
          node.scalar += '/';
          break;
        case '\\':
          node.scalar += '\\';
          break;
        case 'x':
          // The two digits name a character, not a byte: \xe9 is written as the two UTF-8 bytes C3
          // A9.
          AppendCode(node.scalar, Hex(2));
          break;
        case 'u':
          AppendCode(node.scalar, Hex(4));
          break;
        case 'U':
          AppendCode(node.scalar, Hex(8));
          break;
        default:
          Fail(line_, std::string("unknown escape character '") + e + "'");
      }
    }
  }

  // Takes exactly this many digits; eight of them fill the 32 bits without overflow. "4A" gives 4
  // * 16 + 10 = 74. At the end of the line Peek gives '\0', which is no digit and fails.
  std::uint32_t Hex(int digits) {
    std::uint32_t value = 0;
    for (int i = 0; i < digits; ++i) {
      const char c = Peek();
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) Fail(line_, "bad hexadecimal escape");
      value = value * 16 + static_cast<std::uint32_t>(digit);
      ++pos_;
    }
    return value;
  }

  void AppendCode(std::string& out, std::uint32_t code) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) Fail(line_, "escape of no character");
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      // Three bytes carry 4, 6 and 6 bits: 20AC becomes E2 82 AC.
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Not a copy: lines_ and text_line_ are views into this text, which must outlive the parser.
  const std::string& text_;
  Document& doc_;
  std::vector<Line> lines_;
  // The line a flow value is read from.
  int line_ = 0;
  std::string_view text_line_;
  std::size_t pos_ = 0;
};

}  // namespace

// Throws ParseError on the first fault; the nodes made until then stay in the document.
void Parse(const std::string& text, Document& document) {
  Parser parser(text, document);
  parser.Run();
}

}  // namespace vesk::text
