/*
 * Turns the score table into its kept text and back, places a new game in it and lays it out for
 * the player. ParseScores takes a text whole or refuses it whole, so one bad row, an eleventh row
 * or a row out of rank gives nothing. EnterScore searches by halves and so needs a table already
 * ranked by Better, the same test ParseScores applies to what it read.
 */
#include "shell/ScoreList.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

namespace vesk::shell {
namespace {

const char kHeader[] = "veskgame scores 1";

std::optional<std::int32_t> ParseScore(const std::string& text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" fail, and "12x" stops
  // short of the end; "-5" is read.
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// YYYY-MM-DD, digits only.
bool IsDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != 4 && i != 7 && !IsDigit(text[i])) return false;
  return true;
}

// Strictly greater, so equal scores count as ranked in either order.
bool Better(const ScoreEntry& a, const ScoreEntry& b) { return a.score > b.score; }

}  // namespace

std::optional<std::vector<ScoreEntry>> ParseScores(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return std::nullopt;
  std::vector<ScoreEntry> entries;
  while (std::getline(lines, line)) {
    // score TAB level TAB date
    const std::size_t first = line.find('\t');
    const std::size_t last = line.rfind('\t');
    // Equal positions mean a single tab, so the row lacks its third field.
    if (first == std::string::npos || first == last) return std::nullopt;
    ScoreEntry entry;
    const std::optional<std::int32_t> score = ParseScore(line.substr(0, first));
    entry.level = line.substr(first + 1, last - first - 1);
    entry.date = line.substr(last + 1);
    if (!score || entry.level.empty() || !IsDate(entry.date)) return std::nullopt;
    entry.score = *score;
    entries.push_back(entry);
  }
  if (entries.size() > kScoreTableSize) return std::nullopt;
  if (!std::is_sorted(entries.begin(), entries.end(), Better)) return std::nullopt;
  return entries;
}

std::string FormatScores(const std::vector<ScoreEntry>& entries) {
  std::string text = std::string(kHeader) + "\n";
  for (const ScoreEntry& entry : entries)
    text += std::to_string(entry.score) + "\t" + entry.level + "\t" + entry.date + "\n";
  return text;
}

bool EnterScore(std::vector<ScoreEntry>& entries, const ScoreEntry& entry) {
  // The place after the last equal score: 30 entered into 50, 30, 10 goes to index 2.
  const auto at = std::upper_bound(entries.begin(), entries.end(), entry, Better);
  // In a full table, index 10 is below the last row, so the table stays untouched.
  if (static_cast<std::size_t>(at - entries.begin()) >= kScoreTableSize) return false;
  entries.insert(at, entry);
  if (entries.size() > kScoreTableSize) entries.resize(kScoreTableSize);
  return true;
}

std::string ScoreText(const std::vector<ScoreEntry>& entries) {
  if (entries.empty()) return "No scores yet.\n";
  std::string text;
  char line[128];
  std::snprintf(line, sizeof line, "%2s  %11s  %-16s  %s\n", "#", "Score", "Level", "Date");
  text += line;
  int rank = 0;
  for (const ScoreEntry& entry : entries) {
    std::snprintf(line, sizeof line, "%2d  %11d  %-16s  %s\n", ++rank, static_cast<int>(entry.score),
                  entry.level.c_str(), entry.date.c_str());
    text += line;
  }
  return text;
}

}  // namespace vesk::shell
