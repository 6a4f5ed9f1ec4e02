#include "app/Scores.h"

#include <QDate>
#include <QDateTime>

#include "app/KeptFile.h"

namespace vesk {
namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

}  // namespace

std::optional<QString> ScoreTable::DefaultPath() {
  const std::optional<QString> folder = XdgFolder("XDG_DATA_HOME", ".local/share");
  if (!folder) return std::nullopt;
  return *folder + QStringLiteral("/veskgame/scores");
}

std::optional<std::vector<ScoreEntry>> ScoreTable::Parse(const std::string& text) { return shell::ParseScores(text); }

std::string ScoreTable::Format(const std::vector<ScoreEntry>& entries) { return shell::FormatScores(entries); }

namespace {

QString AsideName(const QString& path) {
  return path + QStringLiteral(".corrupt-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

// The table the file holds, or why it holds none; `spoilt` says what is
// wrong with a file to be set aside.
std::optional<std::vector<ScoreEntry>> Interpret(const QString& path, const KeptRead& got, std::string& spoilt) {
  switch (got.kind) {
    case KeptRead::Kind::Missing:
      return std::vector<ScoreEntry>();
    case KeptRead::Kind::NotAFile:
    case KeptRead::Kind::Unreadable:
      return std::nullopt;
    case KeptRead::Kind::TooLarge:
      spoilt = got.why;
      return std::nullopt;
    case KeptRead::Kind::Read:
      break;
  }
  std::optional<std::vector<ScoreEntry>> entries = ScoreTable::Parse(got.bytes);
  if (!entries) spoilt = Utf8(path) + " is no score table";
  return entries;
}

}  // namespace

ScoreTable ScoreTable::Load(std::ostream& err, const std::optional<QString>& path) {
  ScoreTable table;
  table.path_ = path;
  if (!path) {
    table.unkept_ = "there is no folder to keep it in";
    table.said_ = true;
    return table;
  }
  const auto unkept = [&](const std::string& why) {
    table.unkept_ = why;
    table.said_ = true;
    err << "veskgame: " << why << "; the scores are not kept\n";
    return table;
  };
  // One read at the start; the lock only when something is to be set aside.
  KeptRead got = ReadKept(*path);
  std::string spoilt;
  if (std::optional<std::vector<ScoreEntry>> entries = Interpret(*path, got, spoilt)) {
    table.entries_ = std::move(*entries);
    return table;
  }
  if (spoilt.empty()) return unkept(got.why);
  FolderLock lock(*path);
  if (!lock.Held()) return unkept(spoilt + ", and cannot be set aside: " + lock.Why());
  // Another game may have written a sound table since.
  got = ReadKept(*path);
  spoilt.clear();
  if (std::optional<std::vector<ScoreEntry>> entries = Interpret(*path, got, spoilt)) {
    table.entries_ = std::move(*entries);
    return table;
  }
  if (spoilt.empty()) return unkept(got.why);
  std::string why;
  if (const std::optional<QString> aside = SetAside(*path, AsideName(*path), why)) {
    err << "veskgame: " << spoilt << "; kept as " << Utf8(*aside) << "\n";
    return table;
  }
  return unkept(spoilt + ", and cannot be set aside: " + why);
}

bool ScoreTable::Enter(const ScoreEntry& entry) { return shell::EnterScore(entries_, entry); }

bool ScoreTable::Write(const ScoreEntry& entry, std::ostream& err, std::string& why) {
  if (unkept_ || !path_) {
    why = unkept_.value_or("there is no folder to keep it in");
    return false;
  }
  FolderLock lock(*path_);
  if (!lock.Held()) {
    why = lock.Why();
    return false;
  }
  const KeptRead got = ReadKept(*path_);
  std::string spoilt;
  std::optional<std::vector<ScoreEntry>> entries = Interpret(*path_, got, spoilt);
  if (!entries && spoilt.empty()) {
    why = got.why;
    return false;
  }
  if (!entries) {
    const std::optional<QString> aside = SetAside(*path_, AsideName(*path_), why);
    if (!aside) {
      why = spoilt + ", and cannot be set aside: " + why;
      return false;
    }
    err << "veskgame: " << spoilt << "; kept as " << Utf8(*aside) << "\n";
    entries.emplace();
  }
  ScoreTable now;
  now.entries_ = std::move(*entries);
  const bool made = now.Enter(entry);
  entries_ = now.entries_;
  if (!made) return true;
  return WriteKept(*path_, Format(entries_), why);
}

std::optional<std::string> ScoreTable::Keep(const ScoreEntry& entry, std::ostream& err) {
  std::string why;
  if (Write(entry, err, why)) return std::nullopt;
  if (!said_) err << "veskgame: " << why << "\n";
  said_ = true;
  if (toldPlayer_) return std::nullopt;
  toldPlayer_ = true;
  return "Your score of " + std::to_string(entry.score) + " cannot be kept: " + why + ".";
}

std::string ScoreTable::Text() const { return shell::ScoreText(entries_); }

std::string SystemCalendar::Today() const { return QDate::currentDate().toString(Qt::ISODate).toStdString(); }

}  // namespace vesk
