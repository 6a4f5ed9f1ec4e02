/*
 * Gathers stream output in memory and hands it to a locked file descriptor when the stream is
 * flushed. The streambuf hooks only append to the pending text; sync alone writes, and counts what
 * the file holds so that a failed write can be cut back. The first failure is final: later text is
 * dropped and each later sync fails.
 */
#include "script/RecordFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vesk {

std::variant<std::unique_ptr<RecordFile>, std::string> RecordFile::Open(const std::string& path) {
  // Opened without truncating: a file another game records into is left whole.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return std::string(std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Kept before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return std::string("another game is recording into it");
    return std::string(std::strerror(error));
  }
  // A device (/dev/full, a terminal) has nothing to cut.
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
      error_ = wrote < 0 ? std::strerror(errno) : "nothing could be written";
      // Back to the end of the last line written whole.
      const std::size_t whole = pending_.rfind('\n', done == 0 ? 0 : done - 1);
      // With 10 bytes in the file, "ab\ncd\n" pending and 4 bytes gone out, the newline at index 2
      // gives 13. With done at 0, rfind could still match an unwritten newline at index 0, hence
      // the extra test.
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
