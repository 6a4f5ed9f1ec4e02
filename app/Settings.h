// What the game remembers of a player between runs, kept apart from the
// game itself: where the window stood and at which scale, and the passwords
// the game has told. An INI file in the XDG config folder
// ($XDG_CONFIG_HOME/veskgame/veskgame.conf), in the form Qt's QSettings
// writes. Every game running shares it: each change is read again, merged
// and written under the folder's lock, so no game loses the passwords
// another told; the window's place and scale go to the last one to write.
// A settings file that cannot be read or makes no sense gives the defaults,
// with one line on stderr; a corrupt one is set aside, not overwritten; one
// that is no file at all (a FIFO, a device) is left alone.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/qt/WindowControls.h"
#include "shell/Stores.h"

namespace vesk {

class Settings {
 public:
  // Reads the settings file at `path`; with no path, nothing is kept (the
  // caller has said why).
  Settings(std::ostream& err, const std::optional<QString>& path);

  // The player's own, by the XDG rules; nothing when there is no folder for it.
  static std::optional<QString> DefaultPath();

  const WindowPlacement& Placement() const { return placement_; }
  void SetPlacement(const WindowPlacement& placement);

  // In the order they were told, those of other games included.
  const QStringList& Passwords() const { return passwords_; }
  // Keeps a password (once), at once. The first time a password cannot be
  // kept: the words that tell the player so.
  std::optional<std::string> AddPassword(const QString& password);

  // Writes the window's place and the passwords; false, with one line on
  // stderr, when they cannot be.
  bool Save();

 private:
  enum class What { Passwords, Everything };
  void Read();
  bool Write(What what, std::string& why);
  // Takes the passwords of the file's list that are not known yet.
  void Learn(const QStringList& passwords);
  void SayOnce(const std::string& why);

  std::ostream& err_;
  std::optional<QString> path_;
  // Why nothing can be kept, when it cannot: said at the start.
  std::optional<std::string> unkept_;
  bool said_ = false;
  bool toldPlayer_ = false;
  WindowPlacement placement_;
  QStringList passwords_;
  QSet<QString> known_;
};

// The passwords of the settings file as the shell's store.
class KeptPasswords final : public shell::PasswordStore {
 public:
  explicit KeptPasswords(Settings& settings) : settings_(settings) {}
  std::vector<std::string> Passwords() const override;
  std::optional<std::string> AddPassword(const std::string& password) override {
    return settings_.AddPassword(QString::fromStdString(password));
  }

 private:
  Settings& settings_;
};

}  // namespace vesk
