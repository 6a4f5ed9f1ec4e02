// A script file to replay, opened once: the check reads it through, and the
// replay then reads the same open file again from its start, up to where
// the check ended. A file renamed over, or lines appended meanwhile, change
// nothing of what plays; only a plain file can be read twice so.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "script/ScriptSource.h"

namespace vesk {

class ScriptFile final : public ScriptSource {
 public:
  // Opens `path` without blocking (a FIFO would wait for a writer), or says
  // why it is no file to replay: a missing file, a dangling link, a pipe.
  static std::variant<std::unique_ptr<ScriptFile>, std::string> Open(const std::string& path);
  // An open file descriptor, taken over (closed with the file).
  explicit ScriptFile(int fd) : fd_(fd) {}
  ~ScriptFile() override;
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;

  int Fill(const char*& begin, const char*& end) override;
  // Back to the start; from now on the text ends where it has been read
  // to, whatever the file holds beyond.
  void Rewind();

 private:
  int fd_;
  std::vector<char> buffer_;
  std::size_t at_ = 0;       // the next byte in buffer_
  std::size_t filled_ = 0;   // bytes in buffer_
  long long offset_ = 0;     // of buffer_'s end in the file
  long long delivered_ = 0;  // bytes handed out since the start
  long long limit_ = -1;     // no more than this many bytes; -1: to the file's end
  bool failed_ = false;
};

}  // namespace vesk
