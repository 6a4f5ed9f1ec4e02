// The files the game keeps of a player (the settings, the score table) are
// shared by every game running on the machine, and sit in folders anyone
// may have put anything into. These are the steps every such file goes
// through: where it lives by the XDG rules, one bounded read that never
// blocks and never follows anything but a regular file, an exclusive lock
// on its folder while it is read again, changed and written, and copies set
// aside under names that never overwrite one another.
#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "shell/Stores.h"

namespace vesk {

// The folder that XDG's `variable` names when it is an absolute path, else
// `underHome` in $HOME when HOME is one; nothing when neither is usable
// (the XDG rules ignore relative paths).
std::optional<QString> XdgFolder(const char* variable, const char* underHome);

// One line on `err` when the settings, the scores or both have no folder
// to be kept in; nothing when both have one.
void SayWhatIsNotKept(std::ostream& err, bool settingsHaveAFolder, bool scoresHaveAFolder);

// A kept file larger than this is no file the game wrote.
constexpr std::size_t kMostKeptBytes = std::size_t{1} << 20;

struct KeptRead {
  enum class Kind {
    Missing,     // nothing there yet
    Read,        // bytes holds the whole file
    NotAFile,    // a FIFO, a device, a folder, ...: never read, never written over
    Unreadable,  // there, but cannot be read: never written over either
    TooLarge,    // larger than the limit, left unread
  };
  Kind kind = Kind::Missing;
  std::string bytes;
  // For all but Missing and Read, what is wrong, naming the file:
  // "/x/scores is a FIFO, not a file", "cannot read /x/scores: Permission denied".
  std::string why;
};

// Reads the file at `path` (a symbolic link is followed only to a regular
// file) in one bounded read.
KeptRead ReadKept(const QString& path, std::size_t limit = kMostKeptBytes);

// What a kept file is, when it is no regular file: "a FIFO", "a folder", ...
// Nothing for a regular file or none at all.
std::optional<std::string> NotAFileKind(const QString& path);

// An exclusive lock on the folder of a kept file, held while it lives. The
// folder is made when it is missing.
class FolderLock {
 public:
  explicit FolderLock(const QString& keptPath);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Held() const { return fd_ >= 0; }
  // Why it is not held: "cannot lock /x/veskgame.lock: Permission denied".
  const std::string& Why() const { return why_; }

 private:
  int fd_ = -1;
  std::string why_;
};

// Writes `bytes` as the whole file at `path`, atomically (a new file renamed
// over the old one; a link to a regular file writes that file). Refuses to
// write over anything but a regular file. False with the reason in `why`.
bool WriteKept(const QString& path, const std::string& bytes, std::string& why);

// Moves the file at `path` aside to `base`, or to `base.2`, `base.3`, ...
// when that name is taken: a copy set aside never replaces another. Gives
// the name it now has, or nothing with the reason in `why`.
std::optional<QString> SetAside(const QString& path, const QString& base, std::string& why);

// A kept file as the shell's text store: read, locked, written and set
// aside by the steps above. `asideName` gives the name a copy set aside
// starts from.
class KeptText final : public shell::TextStore {
 public:
  KeptText(QString path, std::function<QString(const QString& path)> asideName)
      : path_(std::move(path)), asideName_(std::move(asideName)) {}

  std::string Name() const override { return path_.toStdString(); }
  Got Read() const override;
  bool UnderLock(const std::function<void()>& work, std::string& why) override;
  bool Write(const std::string& text, std::string& why) override { return WriteKept(path_, text, why); }
  std::optional<std::string> SetAside(std::string& why) override;

 private:
  QString path_;
  std::function<QString(const QString& path)> asideName_;
};

}  // namespace vesk
