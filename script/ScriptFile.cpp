/*
 * Opens a plain file and hands out its bytes in blocks, keeping its own read position so that
 * Rewind can start a second reading on the same descriptor. The first reading's byte count becomes
 * the limit of the second.
 */
#include "script/ScriptFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vesk {

namespace {

constexpr std::size_t kReadSize = 64 * 1024;

// What a file that is not a plain file is, in words.
std::string NotAFile(mode_t mode) {
  if (S_ISFIFO(mode)) return "is a pipe, not a file";
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISCHR(mode)) return "is a character device, not a file";
  if (S_ISBLK(mode)) return "is a block device, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is not a plain file";
}

// Why opening `path` failed with `error`.
std::string OpenFailure(const std::string& path, int error) {
  struct stat link {};
  // open follows links and reports ENOENT for a missing target too; lstat looks at the link itself
  // and tells the two apart.
  if (error == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    return "is a dangling symbolic link";
  if (error == ENOENT) return "no such file";
  if (error == ELOOP) return "is a loop of symbolic links";
  if (error == EACCES) return "cannot be read: permission denied";
  return std::strerror(error);
}

}  // namespace

std::variant<std::unique_ptr<ScriptFile>, std::string> ScriptFile::Open(const std::string& path) {
  // The kind of file is known only after opening, so O_NOCTTY keeps a terminal from becoming the
  // controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return OpenFailure(path, errno);
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    // close may overwrite errno, so it is saved first.
    const int error = errno;
    ::close(fd);
    return std::string(std::strerror(error));
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    return NotAFile(status.st_mode);
  }
  return std::make_unique<ScriptFile>(fd);
}

ScriptFile::~ScriptFile() { ::close(fd_); }

// The block points into buffer_, so it holds only until a later call refills it.
int ScriptFile::Fill(const char*& begin, const char*& end) {
  if (failed_) return kFailed;
  if (limit_ >= 0 && delivered_ >= limit_) return kEnd;
  if (at_ == filled_) {
    if (buffer_.empty()) buffer_.resize(kReadSize);
    ssize_t got = 0;
    do {
      got = ::pread(fd_, buffer_.data(), buffer_.size(), offset_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      failed_ = true;
      return kFailed;
    }
    if (got == 0) return kEnd;
    at_ = 0;
    filled_ = static_cast<std::size_t>(got);
    offset_ += got;
  }
  std::size_t size = filled_ - at_;
  // With a limit of 70000 and full reads, the first block has 65536 bytes and the second at most
  // 4464.
  if (limit_ >= 0) size = std::min<std::size_t>(size, static_cast<std::size_t>(limit_ - delivered_));
  begin = buffer_.data() + at_;
  end = begin + size;
  at_ += size;
  delivered_ += static_cast<long long>(size);
  return kBlock;
}

void ScriptFile::Rewind() {
  // Must come before delivered_ is cleared. Rewinding before anything was read sets the limit to
  // 0, and the text is then empty.
  limit_ = delivered_;
  delivered_ = 0;
  offset_ = 0;
  at_ = filled_ = 0;
  failed_ = false;
}

}  // namespace vesk
