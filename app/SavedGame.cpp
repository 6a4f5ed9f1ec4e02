/*
 * Places the saved game in the XDG data folder, and replaces or removes it while holding that
 * folder's lock.
 */
#include "app/SavedGame.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/KeptFile.h"

namespace vesk {

std::optional<QString> SavedGamePath() {
  const std::optional<QString> folder = XdgFolder("XDG_DATA_HOME", ".local/share");
  if (!folder) return std::nullopt;
  return *folder + QStringLiteral("/veskgame/save.vsim");
}

bool KeepSavedGame(const QString& path, const std::string& text, std::string& why) {
  // Held until return, so the write is finished before another game gets the folder.
  const FolderLock lock(path);
  if (!lock.Held()) {
    why = lock.Why();
    return false;
  }
  return WriteKept(path, text, why);
}

bool DropSavedGame(const QString& path, std::string& why) {
  const FolderLock lock(path);
  if (!lock.Held()) {
    why = lock.Why();
    return false;
  }
  const QByteArray name = path.toLocal8Bit();
  // A save that was never there counts as dropped, so ENOENT is success.
  if (std::remove(name.constData()) == 0 || errno == ENOENT) return true;
  why = "cannot remove " + path.toStdString() + ": " + std::strerror(errno);
  return false;
}

}  // namespace vesk
