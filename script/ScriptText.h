// How a vesk-sim script's lines are read, shared by vesk-sim and by the
// window's replay reader, so that one line means the same in both.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// The one set of blanks: they separate words, and a line of nothing else is
// skipped.
constexpr const char* kScriptBlanks = " \t\v\f\r";
// The same set as a table, for the loops that read every byte of a line.
inline constexpr std::array<bool, 256> kScriptBlankBytes = [] {
  std::array<bool, 256> table{};
  for (const char* blank = kScriptBlanks; *blank; ++blank) table[static_cast<unsigned char>(*blank)] = true;
  return table;
}();
constexpr bool IsScriptBlank(char c) { return kScriptBlankBytes[static_cast<unsigned char>(c)]; }

// The longest wait or boxwait a script may ask for: a day of virtual time.
// Bounding each keeps the clock far from overflowing and every command finite.
constexpr std::int64_t kLongestWait = 86'400'000;

std::vector<std::string> ScriptWords(const std::string& line);
// The same into `words`, whose strings keep their room from line to line.
void SplitWords(const std::string& line, std::vector<std::string>& words);
// The same as views into `line`, which must outlive them.
void SplitWords(std::string_view line, std::vector<std::string_view>& words);
// A line of blanks only, or whose first non-blank character is '#'.
bool IsBlankOrComment(const std::string& line);
// The text after the command word and the one blank that follows it, kept
// exactly (reply, echo).
std::string TextAfterCommand(const std::string& line);
// An optional sign and decimal digits, nothing else, within 64 bits.
std::optional<std::int64_t> ScriptInteger(std::string_view text);
// A number by the same rule, with an optional fraction: the integer's
// sign and digits, then maybe a point and digits ("2.5"); no blanks, no
// exponent, no hexadecimal.
std::optional<double> ScriptDecimal(const std::string& text);
// The seed of a first line `# vesk-sim --seed N`, split into words; none
// for any other line (a seed that is no integer too).
std::optional<std::int64_t> SeedOfLine(const std::vector<std::string>& words);

// A piece of a script or a file as an error line shows it: at most
// kLongestQuote bytes of it, then "...", with line breaks, other control
// bytes and bytes beyond ASCII escaped (\n, \0, \xEF), so that the
// error stays one short, readable line whatever the input held.
constexpr std::size_t kLongestQuote = 60;
std::string Shown(std::string_view text);
// Every run of non-blank bytes longer than kLongestQuote shortened so,
// and control and non-ASCII bytes escaped (a backslash is left as it is,
// the message may hold escapes already): for messages that quote text
// without saying where.
std::string ShownMessage(std::string_view message);

// The eight keys the game's clock asks, in the order it asks them.
const std::vector<int>& GameKeys();
// A key as a script writes it: its name (Left ... S) or its code in decimal.
std::string KeyWord(int key);
// The code of a key word: Left Right Up Down A D W S, or a code from 0 to 65535.
std::optional<int> KeyCodeOf(std::string_view word);

}  // namespace vesk
