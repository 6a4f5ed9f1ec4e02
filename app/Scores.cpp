/*
 * Binds the shell's score book to a file in the XDG data folder, and tells today's local date.
 */
#include "app/Scores.h"

#include <QDate>
#include <QDateTime>
#include <memory>

#include "app/KeptFile.h"

namespace vesk {

std::optional<QString> ScoreTable::DefaultPath() {
  const std::optional<QString> folder = XdgFolder("XDG_DATA_HOME", ".local/share");
  if (!folder) return std::nullopt;
  return *folder + QStringLiteral("/veskgame/scores");
}

ScoreTable ScoreTable::Load(std::ostream& err, const std::optional<QString>& path) {
  std::shared_ptr<shell::TextStore> store;
  if (path)
    store = std::make_shared<KeptText>(*path, [](const QString& kept) {
      // The stamp is fine only to the second; another copy within the same second gets .2 from
      // SetAside's numbering.
      return kept + QStringLiteral(".corrupt-") +
             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    });
  ScoreTable table;
  table.book_ = shell::ScoreBook::Load(err, std::move(store));
  return table;
}

// Gives yyyy-MM-dd, whatever the player's locale.
std::string SystemCalendar::Today() const { return QDate::currentDate().toString(Qt::ISODate).toStdString(); }

}  // namespace vesk
