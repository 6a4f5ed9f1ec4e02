// What the game remembers of a player between runs, kept apart from the
// game itself: where the window stood and at which scale, and the passwords
// the game has told. QSettings in the XDG config folder
// ($XDG_CONFIG_HOME/veskgame/veskgame.conf), written atomically. A settings
// file that cannot be read or makes no sense gives the defaults, with one
// line on stderr; a corrupt one is set aside, not overwritten.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/qt/WindowControls.h"

namespace vesk {

// The password that a message of the game tells the player, if it tells one:
// the quoted word of a message that speaks of a password.
std::optional<std::string> ToldPassword(const std::string& message);

class Settings {
 public:
  // Reads the settings file (at `path`, or the player's own by default).
  explicit Settings(std::ostream& err, const QString& path = QString());
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  static QString DefaultPath();

  const WindowPlacement& Placement() const { return placement_; }
  void SetPlacement(const WindowPlacement& placement);

  // In the order they were told.
  const QStringList& Passwords() const { return passwords_; }
  // Keeps a password (once) and writes the settings at once.
  void AddPassword(const QString& password);

  // Writes the settings; false, with one line on stderr, when they cannot be.
  bool Save();

 private:
  void Read();

  std::ostream& err_;
  QString path_;
  std::unique_ptr<QSettings> settings_;
  bool writable_ = true;
  WindowPlacement placement_;
  QStringList passwords_;
};

}  // namespace vesk
