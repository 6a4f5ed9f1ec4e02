// A stream as a script's source or a recording's sink (script/ScriptSource.h).
#pragma once

#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "script/ScriptSource.h"

namespace vesk {

// Byte by byte from the stream's buffer, as getline reads, without its
// per-line set-up and copy. Nothing past the byte asked for is read, so a
// pipe is read as it comes. A buffer that is missing or throws is a read
// error, and the stream is marked bad.
class StreamSource final : public ScriptSource {
 public:
  explicit StreamSource(std::istream& in) : in_(in) {}
  int Next() override {
    std::streambuf* buffer = in_.rdbuf();
    int c = std::char_traits<char>::eof();
    try {
      if (buffer) c = buffer->sbumpc();
    } catch (...) {
      buffer = nullptr;
    }
    if (!buffer) {
      in_.setstate(std::ios::badbit);
      return kFailed;
    }
    return c == std::char_traits<char>::eof() ? kEnd : c;
  }

 private:
  std::istream& in_;
};

// Lines written to the stream, flushed at each commit.
class StreamSink final : public ScriptSink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  void Line(std::string_view line) override { out_ << line << '\n'; }
  bool Commit() override {
    out_.flush();
    return out_.good();
  }

 private:
  std::ostream& out_;
};

}  // namespace vesk
