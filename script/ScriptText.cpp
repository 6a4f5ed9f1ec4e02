/*
 * Cuts script lines into words, reads words as integers, decimals and key codes, and turns script
 * bytes back into text fit for an error message. The readers take one word and return nullopt for
 * input they refuse. Nothing is carried over between calls except GameKeys' list, which is built
 * once from the key table.
 */
#include "script/ScriptText.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace vesk {

std::vector<std::string> ScriptWords(const std::string& line) {
  std::vector<std::string> words;
  words.reserve(4);  // a command and its arguments, as nearly every line has
  SplitWords(line, words);
  return words;
}

// Words are assigned over the strings already in `words`, so `count`, not the vector's size, tells
// how many belong to this line. After a line of three words, "wait 20" overwrites two, and the
// resize drops the third.
void SplitWords(const std::string& line, std::vector<std::string>& words) {
  // One pass over the bytes: this runs for every line of every script.
  std::size_t count = 0;
  const char* const text = line.data();
  const std::size_t size = line.size();
  for (std::size_t at = 0; at < size;) {
    if (IsScriptBlank(text[at])) {
      ++at;
      continue;
    }
    const std::size_t begin = at;
    while (at < size && !IsScriptBlank(text[at])) ++at;
    if (count == words.size()) words.emplace_back();
    words[count++].assign(text + begin, at - begin);
  }
  words.resize(count);
}

void SplitWords(std::string_view line, std::vector<std::string_view>& words) {
  words.clear();
  const char* at = line.data();
  const char* const end = at + line.size();
  for (;;) {
    while (at != end && IsScriptBlank(*at)) ++at;
    if (at == end) return;
    const char* const begin = at;
    while (at != end && !IsScriptBlank(*at)) ++at;
    words.emplace_back(begin, static_cast<std::size_t>(at - begin));
  }
}

std::optional<std::int64_t> SeedOfLine(const std::vector<std::string>& words) {
  if (words.size() != 4 || words[0] != "#" || words[1] != "vesk-sim" || words[2] != "--seed") return std::nullopt;
  return ScriptInteger(words[3]);
}

namespace {

void AppendEscaped(std::string& out, unsigned char byte, bool backslash = true) {
  static const char digits[] = "0123456789ABCDEF";
  if (byte == '\\' && backslash) {
    out += "\\\\";
  } else if (byte == '\n') {
    out += "\\n";
  } else if (byte == '\t') {
    out += "\\t";
  } else if (byte == '\r') {
    out += "\\r";
  } else if (byte == 0) {
    out += "\\0";
  } else if (byte < 0x20 || byte >= 0x7f) {
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 15];
  } else {
    out += static_cast<char>(byte);
  }
}

}  // namespace

std::string Shown(std::string_view text) {
  std::string out;
  // The limit counts bytes taken, not characters written: sixty bytes of value 1 come out as 240
  // characters.
  for (std::size_t i = 0; i < text.size() && i < kLongestQuote; ++i)
    AppendEscaped(out, static_cast<unsigned char>(text[i]));
  if (text.size() > kLongestQuote) out += "...";
  return out;
}

std::string ShownMessage(std::string_view message) {
  std::string out;
  std::size_t run = 0;  // bytes of the current word so far
  for (std::size_t i = 0; i < message.size(); ++i) {
    const char byte = message[i];
    if (byte == ' ') {
      run = 0;
      out += byte;
      continue;
    }
    if (run < kLongestQuote) AppendEscaped(out, static_cast<unsigned char>(byte), false);
    // True only once in a word, at its byte 61: a word of 80 bytes shows 60, then the dots, and
    // the rest is dropped until a space sets `run` to 0.
    if (++run == kLongestQuote + 1) out += "...";
  }
  return out;
}

bool IsBlankOrComment(const std::string& line) {
  const auto first = line.find_first_not_of(kScriptBlanks);
  return first == std::string::npos || line[first] == '#';
}

std::string TextAfterCommand(const std::string& line) {
  const auto word = line.find_first_not_of(kScriptBlanks);
  const auto blank = line.find_first_of(kScriptBlanks, word);
  // Also taken for a line of blanks, where `word` is npos and the second search finds nothing.
  // Otherwise just one blank is cut, and a second blank before the text stays part of it.
  if (blank == std::string::npos) return "";
  return line.substr(blank + 1);
}

std::optional<std::int64_t> ScriptInteger(std::string_view text) {
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at == text.size()) return std::nullopt;
  std::uint64_t value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
    const unsigned digit = static_cast<unsigned>(text[at] - '0');
    // Tested before multiplying, since an unsigned overflow would wrap unnoticed: with value
    // 1844674407370955161 a next digit 5 still fits, and 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (negative) {
    // The negative side reaches one further than the positive. That magnitude,
    // 9223372036854775808, has no positive int64_t to negate, so INT64_MIN is returned directly.
    if (value > static_cast<std::uint64_t>(INT64_MAX) + 1) return std::nullopt;
    return value == static_cast<std::uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<std::int64_t>(value);
  }
  if (value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

std::optional<double> ScriptDecimal(const std::string& text) {
  // The whole part by the integers' own rule, so that both refuse alike.
  const std::size_t point = text.find('.');
  if (!ScriptInteger(text.substr(0, point))) return std::nullopt;
  if (point != std::string::npos &&
      (point + 1 == text.size() || text.find_first_not_of("0123456789", point + 1) != std::string::npos))
    return std::nullopt;
  // The shape is checked: strtod reads exactly it (hexadecimal, blanks and
  // exponents cannot reach it).
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod takes its decimal point from the C locale; where that is not '.', it stops early and
  // the number is refused rather than cut short.
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

namespace {

// The game's virtual-key codes of the keys a script names.
constexpr std::array<std::pair<const char*, int>, 8> kKeyNames{
    {{"Left", 37}, {"Right", 39}, {"Up", 38}, {"Down", 40}, {"A", 65}, {"D", 68}, {"W", 87}, {"S", 83}}};

}  // namespace

const std::vector<int>& GameKeys() {
  static const std::vector<int> keys = [] {
    std::vector<int> codes;
    for (const auto& [name, code] : kKeyNames) codes.push_back(code);
    return codes;
  }();
  return keys;
}

std::string KeyWord(int key) {
  for (const auto& [name, code] : kKeyNames)
    if (code == key) return name;
  return std::to_string(key);
}

// Names are matched first and in exact case; other words must be integers in range: "Left" and
// "37" both give 37, "left" gives none.
std::optional<int> KeyCodeOf(std::string_view word) {
  for (const auto& [name, code] : kKeyNames)
    if (word == name) return code;
  const std::optional<std::int64_t> code = ScriptInteger(word);
  if (!code || *code < 0 || *code > 65535) return std::nullopt;
  return static_cast<int>(*code);
}

}  // namespace vesk
