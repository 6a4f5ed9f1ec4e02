/*
 * Finds the folders for the user's files and reads, replaces and renames files there, with a lock
 * file by which several running games take turns. ReadKept sorts every outcome into a kind with a
 * reason in words, WriteKept replaces a file as a whole, and SetAside moves one to a free name.
 * KeptText offers these steps for a single path. Reading, writing and setting aside take no lock
 * themselves, so a change that reads first and writes later belongs inside one UnderLock call.
 */
#include "app/KeptFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vesk {
namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

std::string Reason(int error) { return std::strerror(error); }

// Nothing means a regular file; a text means a kind that the callers refuse, worded to follow "is"
// in their messages.
std::optional<std::string> KindOf(mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

std::string NotAFile(const QString& path, const std::string& kind) {
  return Utf8(path) + " is " + kind + ", not a file";
}

// The size of kept files, said as a person would.
std::string LimitText(std::size_t limit) {
  // 4194304 reads "4 MiB", while 1000000, no whole number of MiB, reads "1000000 bytes".
  if (limit % (std::size_t{1} << 20) == 0) return std::to_string(limit >> 20) + " MiB";
  return std::to_string(limit) + " bytes";
}

}  // namespace

// The variable wins if it holds an absolute path; a relative or empty one is passed over.
// Otherwise `underHome` is put after HOME with one slash between: "/home/vesk" and ".config" give
// "/home/vesk/.config". Without an absolute HOME either, there is no folder.
std::optional<QString> XdgFolder(const char* variable, const char* underHome) {
  const char* named = std::getenv(variable);
  if (named && named[0] == '/') return QFile::decodeName(named);
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') {
    QString folder = QFile::decodeName(home);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + QLatin1String(underHome);
  }
  return std::nullopt;
}

void SayWhatIsNotKept(std::ostream& err, bool settingsHaveAFolder, bool scoresHaveAFolder) {
  if (settingsHaveAFolder && scoresHaveAFolder) return;
  const char* variables = !settingsHaveAFolder && !scoresHaveAFolder ? "XDG_CONFIG_HOME or XDG_DATA_HOME"
                          : !settingsHaveAFolder                     ? "XDG_CONFIG_HOME"
                                                                     : "XDG_DATA_HOME";
  const char* what = !settingsHaveAFolder && !scoresHaveAFolder ? "nothing is kept"
                     : !settingsHaveAFolder                     ? "the settings and passwords are not kept"
                                                                : "the scores are not kept";
  err << "veskgame: no home folder (HOME) and no " << variables << " that is an absolute path; " << what << "\n";
}

// Nothing is returned for a regular file and also when stat fails, so it does not show that the
// file exists.
std::optional<std::string> NotAFileKind(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) return std::nullopt;
  return KindOf(status.st_mode);
}

KeptRead ReadKept(const QString& path, std::size_t limit) {
  KeptRead result;
  const QByteArray name = QFile::encodeName(path);
  // The error number comes in as an argument, because building the message could change errno.
  const auto unreadable = [&](int error) {
    result.kind = KeptRead::Kind::Unreadable;
    result.why = "cannot read " + Utf8(path) + ": " + Reason(error);
    return result;
  };
  const auto notAFile = [&](const std::string& kind) {
    result.kind = KeptRead::Kind::NotAFile;
    result.why = NotAFile(path, kind);
    return result;
  };
  // What the name stands for is looked at before anything is opened: opening
  // a FIFO or a device may block, or do what the device does when opened.
  struct stat status {};
  if (::stat(name.constData(), &status) != 0) {
    if (errno == ENOENT) return result;
    return unreadable(errno);
  }
  if (const std::optional<std::string> kind = KindOf(status.st_mode)) return notAFile(*kind);
  // Should a FIFO or a terminal have taken the name since the look above, O_NONBLOCK keeps the
  // open from waiting and O_NOCTTY keeps the terminal from becoming the program's own.
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // Removed between the look and the open counts the same as not being there at all.
    if (errno == ENOENT) return result;
    return unreadable(errno);
  }
  // Closes the file on every return from here on.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // It may have been replaced since it was looked at.
  if (::fstat(fd, &status) != 0) return unreadable(errno);
  if (const std::optional<std::string> kind = KindOf(status.st_mode)) return notAFile(*kind);
  const auto tooLarge = [&] {
    result.kind = KeptRead::Kind::TooLarge;
    result.why = Utf8(path) + " is larger than " + LimitText(limit);
    return result;
  };
  if (static_cast<std::size_t>(status.st_size) > limit) return tooLarge();
  // One more byte than the limit tells a file that grew since.
  std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
  // A file of 10 bytes gets a buffer of 11: one read brings 10, the next brings 0 and ends the
  // loop with no resizing.
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return unreadable(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    // The file grew and filled the buffer. It is doubled up to one byte over the limit: with a
    // limit of 100, 61 bytes become 101. Filling that last byte ends the loop and proves the file
    // too large.
    if (got == bytes.size() && got <= limit) bytes.resize(std::min(limit + 1, bytes.size() * 2));
  }
  if (got > limit) return tooLarge();
  bytes.resize(got);
  result.kind = KeptRead::Kind::Read;
  result.bytes = std::move(bytes);
  return result;
}

FolderLock::FolderLock(const QString& keptPath) {
  const QString folder = QFileInfo(keptPath).absolutePath();
  // The folder has to exist before a lock file can be made in it. If that fails, a second look
  // tells something else standing in its place from other reasons.
  if (!QDir().mkpath(folder)) {
    if (const std::optional<std::string> kind = NotAFileKind(folder); kind && *kind != "a folder")
      why_ = Utf8(folder) + " is " + *kind + ", not a folder";
    else
      why_ = "cannot make the folder " + Utf8(folder);
    return;
  }
  // There is one lock file for each folder, so all files kept in the same folder share the lock.
  const QString lockPath = folder + QStringLiteral("/veskgame.lock");
  const QByteArray name = QFile::encodeName(lockPath);
  // Never through a link, never blocking on a FIFO; a folder that is read
  // only may still hold the lock file of an earlier game.
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(name.constData(), O_RDWR | O_CREAT | flags, 0644);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    const int refused = errno;
    fd = ::open(name.constData(), O_RDONLY | flags);
    // If there is no lock file to open, the refusal to create one is the reason worth telling, not
    // that it is missing.
    if (fd < 0 && errno == ENOENT) errno = refused;
  }
  if (fd < 0) {
    why_ = "cannot lock " + Utf8(lockPath) + ": " + Reason(errno);
    return;
  }
  struct stat status {};
  // Checked on the open file, so it cannot be swapped for another between check and lock.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const std::optional<std::string> kind = KindOf(status.st_mode);
    why_ = NotAFile(lockPath, kind.value_or("no regular file"));
    ::close(fd);
    return;
  }
  // Waits as long as another game holds the lock; a signal only makes it try again.
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    why_ = "cannot lock " + Utf8(lockPath) + ": " + Reason(errno);
    ::close(fd);
    return;
  }
  // Set only once the lock is held. Each earlier return leaves its reason in why_ and has closed
  // what it opened.
  fd_ = fd;
}

FolderLock::~FolderLock() {
  // Closing lets go of the lock. The file stays: removing it would let two
  // games hold locks on two different files of the same name.
  if (fd_ >= 0) ::close(fd_);
}

bool WriteKept(const QString& path, const std::string& bytes, std::string& why) {
  // Comes before the write because committing renames a new file over the name, which would
  // replace a FIFO or a device instead of writing to it.
  if (const std::optional<std::string> kind = NotAFileKind(path)) {
    why = NotAFile(path, *kind);
    return false;
  }
  // The result is not needed: without the folder the open below fails and gives the reason.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and commit() puts it in place, so a failure at any step
  // leaves the old file whole, and a reader sees the old or the new text, not a mixture.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0 ||
      !file.commit()) {
    why = "cannot write " + Utf8(path) + ": " + Utf8(file.errorString());
    return false;
  }
  return true;
}

std::optional<QString> SetAside(const QString& path, const QString& base, std::string& why) {
  const QByteArray from = QFile::encodeName(path);
  // The names tried are `base`, then `base`.2, `base`.3 and so on to `base`.1000.
  for (int number = 1; number <= 1000; ++number) {
    const QString aside = number == 1 ? base : base + QLatin1Char('.') + QString::number(number);
    const QByteArray to = QFile::encodeName(aside);
    // The kernel checks and renames in one step, so a file already under that name is not
    // replaced.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return aside;
    if (errno == EEXIST) continue;
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system that cannot refuse to replace: the callers hold the
      // folder's lock, so looking first is as good.
      struct stat status {};
      // lstat looks at a link itself, so even a link that leads nowhere counts as a taken name.
      if (::lstat(to.constData(), &status) == 0) continue;
      if (::rename(from.constData(), to.constData()) == 0) return aside;
    }
    // Any other error would come back with the next name too, so the search stops here.
    why = "cannot rename it to " + Utf8(aside) + ": " + Reason(errno);
    return std::nullopt;
  }
  why = "every name beside it up to " + Utf8(base) + ".1000 is taken";
  return std::nullopt;
}

shell::TextStore::Got KeptText::Read() const {
  KeptRead got = ReadKept(path_);
  Got text;
  text.why = std::move(got.why);
  switch (got.kind) {
    case KeptRead::Kind::Missing:
      text.kind = Got::Kind::Missing;
      break;
    case KeptRead::Kind::Read:
      text.kind = Got::Kind::Read;
      text.bytes = std::move(got.bytes);
      break;
    // Both come out as Unusable; `why` still tells them apart.
    case KeptRead::Kind::NotAFile:
    case KeptRead::Kind::Unreadable:
      text.kind = Got::Kind::Unusable;
      break;
    case KeptRead::Kind::TooLarge:
      text.kind = Got::Kind::TooLarge;
      break;
  }
  return text;
}

// False means that `work` did not run; how `work` itself fared is for it to report. It must not
// take a FolderLock on the same folder: flock treats a second open of the lock file as another
// holder, even within one process, and would wait for ever.
bool KeptText::UnderLock(const std::function<void()>& work, std::string& why) {
  FolderLock lock(path_);
  if (!lock.Held()) {
    why = lock.Why();
    return false;
  }
  // The lock is let go when `lock` goes out of scope, after `work` has finished or thrown.
  work();
  return true;
}

std::optional<std::string> KeptText::SetAside(std::string& why) {
  // The qualified name is needed, since the member function hides the free one. This takes no
  // lock, so it belongs in the work given to UnderLock.
  const std::optional<QString> aside = vesk::SetAside(path_, asideName_(path_), why);
  if (!aside) return std::nullopt;
  return aside->toStdString();
}

}  // namespace vesk
