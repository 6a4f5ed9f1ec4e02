#include "script/RecordFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace vesk {

namespace {

// A reader that leaves a pipe, or a file that reaches the size limit, would
// otherwise kill the game by a signal; ignored, they are write errors that
// the recording reports like a full disk.
void WriteErrorsAsErrors() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

std::string RecordFile::WriteFailure(int error) {
  switch (error) {
    case EPIPE:
      return "the pipe's reader has gone";
    case EFBIG: {
      rlimit limit{};
      if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return "the file-size limit (" + std::to_string(limit.rlim_cur) + " bytes) is reached";
      return "the file is as large as its file system allows";
    }
    case ENOSPC:
      return "the disk is full";
    case EDQUOT:
      return "the disk quota is used up";
    default:
      return std::strerror(error);
  }
}

std::variant<std::unique_ptr<RecordFile>, std::string> RecordFile::Open(const std::string& path) {
  WriteErrorsAsErrors();
  // Opened without truncating: a file another game records into is left
  // whole. Not blocking: a FIFO without a reader is refused at once instead
  // of holding the start until one comes.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    if (errno == ENXIO) return std::string("it is a FIFO that no program reads");
    return std::string(std::strerror(errno));
  }
  // Written blocking from here: a slow reader is waited for, not lost.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    return std::string(std::strerror(error));
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return std::string("another game is recording into it");
    return std::string(std::strerror(error));
  }
  // A device (/dev/full, a terminal) or a pipe has nothing to cut.
  if (::ftruncate(fd, 0) != 0 && errno != EINVAL) {
    const int error = errno;
    ::close(fd);
    return std::string(std::strerror(error));
  }
  return std::make_unique<RecordFile>(fd);
}

RecordFile::~RecordFile() {
  sync();
  ::close(fd_);
}

RecordFile::int_type RecordFile::overflow(int_type byte) {
  if (!traits_type::eq_int_type(byte, traits_type::eof())) pending_ += traits_type::to_char_type(byte);
  return traits_type::not_eof(byte);
}

std::streamsize RecordFile::xsputn(const char* text, std::streamsize count) {
  pending_.append(text, static_cast<std::size_t>(count));
  return count;
}

int RecordFile::sync() {
  if (!error_.empty()) {
    pending_.clear();
    return -1;
  }
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t wrote = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write that stops at a size limit first writes what fits, then
      // fails: the bytes after the last whole line are taken back.
      error_ = wrote < 0 ? WriteFailure(errno) : "nothing could be written";
      const std::size_t whole = pending_.rfind('\n', done == 0 ? 0 : done - 1);
      const long long keep =
          written_ + (whole == std::string::npos || done == 0 ? 0 : static_cast<long long>(whole) + 1);
      if (::ftruncate(fd_, keep) == 0) ::lseek(fd_, keep, SEEK_SET);
      pending_.clear();
      return -1;
    }
    done += static_cast<std::size_t>(wrote);
  }
  written_ += static_cast<long long>(pending_.size());
  pending_.clear();
  return 0;
}

}  // namespace vesk
