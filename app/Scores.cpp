/*
 * Turns the message that ends a game into a score and keeps the best games in a small text file.
 * Load reads the whole file and Parse accepts it entirely or not at all, so the entries in memory
 * start out sorted and within kSize. Enter relies on that order and changes memory only; Save must
 * follow for the change to reach the disk. Format and Parse must agree on the header and the tabs,
 * or the next Load sets the player's table aside.
 */
#include "app/Scores.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <regex>
#include <sstream>

#include "game/Unit1.h"
#include "kit/Vesk.h"

namespace vesk {
namespace {

const char kHeader[] = "veskgame scores 1";

std::string Utf8(const QString& text) { return text.toStdString(); }

// The whole text must be one number that fits 32 bits. "-50" is taken, while "50 ", "+50" and
// "3000000000" give nothing.
std::optional<std::int32_t> ParseScore(const std::string& text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

// Checks the shape only, against the whole text; the calendar is not consulted.
bool IsDate(const std::string& text) {
  static const std::regex date(R"(\d{4}-\d{2}-\d{2})");
  return std::regex_match(text, date);
}

}  // namespace

std::optional<std::int32_t> EndingScore(const std::string& message) {
  for (const char* opening : {"Final Score of ", "Game Over! Total score of "}) {
    const std::string prefix = opening;
    // Searching backwards from position 0 can match only at the very start of the message. "Final
    // Score of 1200" gives 1200; with a full stop after the number, ParseScore refuses it.
    if (message.rfind(prefix, 0) == 0) return ParseScore(message.substr(prefix.size()));
  }
  return std::nullopt;
}

std::string LevelReached(const TForm1& form) {
  // A hero who is missing or stands in no panel counts as being at the start.
  const TControl* panel = form.Vesk ? form.Vesk->Parent() : nullptr;
  if (!panel) return "Start";
  const struct {
    const char* panel;
    const char* level;
  } levels[] = {{"PnlStart", "Start"},       {"PnlBeginner", "Beginner's Level"},
                {"PnlVeskWorld", "Level 1"}, {"PnlBrickWorld", "Level 2"},
                {"PnlLev3", "Level 3"},      {"PnlBlueWorld", "Level 4"},
                {"PnlLev5", "Level 5"}};
  for (const auto& each : levels)
    if (panel->Name() == each.panel) return each.level;
  // A panel outside the list goes by its own name.
  return panel->Name();
}

QString ScoreTable::DefaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/veskgame/scores");
}

std::optional<std::vector<ScoreEntry>> ScoreTable::Parse(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return std::nullopt;
  std::vector<ScoreEntry> entries;
  while (std::getline(lines, line)) {
    // score TAB level TAB date
    const std::size_t first = line.find('\t');
    // The level is what lies between the first and the last tab. In "120", tab, "Level 1", tab,
    // date, these are at 3 and 11, so the level is the 7 characters from 4. A line with no tab or
    // just one is refused, a blank line included.
    const std::size_t last = line.rfind('\t');
    if (first == std::string::npos || first == last) return std::nullopt;
    ScoreEntry entry;
    const std::optional<std::int32_t> score = ParseScore(line.substr(0, first));
    entry.level = line.substr(first + 1, last - first - 1);
    entry.date = line.substr(last + 1);
    if (!score || entry.level.empty() || !IsDate(entry.date)) return std::nullopt;
    entry.score = *score;
    entries.push_back(entry);
  }
  if (entries.size() > kSize) return std::nullopt;
  // Equal scores may stand side by side, but a rising one refuses the file: the binary search in
  // Enter needs the order.
  if (!std::is_sorted(entries.begin(), entries.end(),
                      [](const ScoreEntry& a, const ScoreEntry& b) { return a.score > b.score; }))
    return std::nullopt;
  return entries;
}

std::string ScoreTable::Format(const std::vector<ScoreEntry>& entries) {
  std::string text = std::string(kHeader) + "\n";
  for (const ScoreEntry& entry : entries)
    text += std::to_string(entry.score) + "\t" + entry.level + "\t" + entry.date + "\n";
  return text;
}

ScoreTable ScoreTable::Load(std::ostream& err, const QString& path) {
  ScoreTable table;
  table.path_ = path.isEmpty() ? DefaultPath() : path;
  QFile file(table.path_);
  // No file yet is the normal first run: an empty table, and nothing on `err`.
  if (!file.exists()) return table;
  if (!file.open(QIODevice::ReadOnly)) {
    err << "veskgame: cannot read " << Utf8(table.path_) << "; the scores start afresh beside it\n";
    return table;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  if (std::optional<std::vector<ScoreEntry>> entries = Parse(bytes.toStdString())) {
    table.entries_ = std::move(*entries);
    return table;
  }
  // The time in the name keeps one set-aside file apart from the next; QFile::rename does not
  // replace an existing file.
  const QString aside = table.path_ + QStringLiteral(".corrupt-") +
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
  if (QFile::rename(table.path_, aside))
    err << "veskgame: " << Utf8(table.path_) << " is no score table; kept as " << Utf8(aside) << "\n";
  else
    err << "veskgame: " << Utf8(table.path_) << " is no score table, and cannot be set aside\n";
  return table;
}

bool ScoreTable::Enter(const ScoreEntry& entry) {
  // Finds the first entry with a lower score. With 300, 200, 200, 100 in the table, a new 200 goes
  // in at index 3, after its equals.
  const auto at = std::upper_bound(entries_.begin(), entries_.end(), entry,
                                   [](const ScoreEntry& a, const ScoreEntry& b) { return a.score > b.score; });
  if (static_cast<std::size_t>(at - entries_.begin()) >= kSize) return false;
  entries_.insert(at, entry);
  // A full table briefly holds eleven entries; the lowest one drops out.
  if (entries_.size() > kSize) entries_.resize(kSize);
  return true;
}

bool ScoreTable::Save(std::ostream& err) const {
  // QSaveFile does not create folders, so the path has to exist before it opens.
  QDir().mkpath(QFileInfo(path_).absolutePath());
  QSaveFile file(path_);
  const std::string text = Format(entries_);
  // The text goes to a temporary file that takes the table's place at commit(); a failure before
  // that leaves the old table as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
      !file.commit()) {
    err << "veskgame: cannot write " << Utf8(path_) << ": " << Utf8(file.errorString()) << "\n";
    return false;
  }
  return true;
}

std::string ScoreTable::Text() const {
  if (entries_.empty()) return "No scores yet.\n";
  std::string text;
  char line[128];
  // The widths match those of the rows below: 11 holds the longest 32-bit number with its sign, 16
  // holds "Beginner's Level" exactly.
  std::snprintf(line, sizeof line, "%2s  %11s  %-16s  %s\n", "#", "Score", "Level", "Date");
  text += line;
  int rank = 0;
  for (const ScoreEntry& entry : entries_) {
    std::snprintf(line, sizeof line, "%2d  %11d  %-16s  %s\n", ++rank, static_cast<int>(entry.score),
                  entry.level.c_str(), entry.date.c_str());
    text += line;
  }
  return text;
}

}  // namespace vesk
