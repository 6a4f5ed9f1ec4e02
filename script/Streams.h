// A stream as a script's source or a recording's sink (script/ScriptSource.h).
#pragma once

#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "script/ScriptSource.h"

namespace vesk {

// What the stream's buffer holds, a block at a time, as getline reads,
// without its per-line set-up. Only a read of what is there when the buffer
// is empty waits for more, so a pipe is read as it comes. A buffer that is
// missing or throws is a read error, and the stream is marked bad.
class StreamSource final : public ScriptSource {
 public:
  explicit StreamSource(std::istream& in) : in_(in) {}
  int Fill(const char*& begin, const char*& end) override {
    using Traits = std::char_traits<char>;
    std::streambuf* buffer = in_.rdbuf();
    std::streamsize got = 0;
    try {
      if (buffer) {
        if (Traits::eq_int_type(buffer->sgetc(), Traits::eof())) return kEnd;
        // sgetc has filled the buffer: take what it holds and nothing more.
        const std::streamsize ready = buffer->in_avail();
        got = buffer->sgetn(block_, ready < 1 ? 1 : ready < kSize ? ready : kSize);
      }
    } catch (...) {
      buffer = nullptr;
    }
    if (!buffer || got <= 0) {
      in_.setstate(std::ios::badbit);
      return kFailed;
    }
    begin = block_;
    end = block_ + got;
    return kBlock;
  }

 private:
  static constexpr std::streamsize kSize = 16 * 1024;
  std::istream& in_;
  char block_[kSize];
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
