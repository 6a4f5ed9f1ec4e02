// The file a recording goes into, written in whole lines only.
//
// Lines are gathered until the stream is flushed, then written in one go.
// If a write fails (a full disk, /dev/full, a file-size limit, a pipe whose
// reader has gone), the file is cut back to the end of its last whole line
// and nothing more is written, so the file stays a valid script up to there
// and no stale rest is appended later. Opening one ignores SIGPIPE and
// SIGXFSZ for the whole program, so that those failures are errors of the
// write, not the program's end.
// The file is locked while it is open: a second recorder into the same
// file is refused before it has changed anything.
#pragma once

#include <memory>
#include <streambuf>
#include <string>
#include <variant>

namespace vesk {

class RecordFile final : public std::streambuf {
 public:
  // Opens the file (made empty), or says why it cannot be recorded into.
  static std::variant<std::unique_ptr<RecordFile>, std::string> Open(const std::string& path);
  // A file descriptor opened for writing, taken over (closed with the file).
  explicit RecordFile(int fd) : fd_(fd) {}
  ~RecordFile() override;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Why writing stopped; empty while every line was written.
  const std::string& Error() const { return error_; }
  // A failed write's errno in the words of what happened ("the disk is full").
  static std::string WriteFailure(int error);

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  int fd_;
  std::string pending_;    // lines not written yet
  long long written_ = 0;  // bytes of whole lines in the file
  std::string error_;
};

}  // namespace vesk
