// Where a script's bytes come from and where a recording's lines go.
//
// The script layer reads and writes through these two, not through the
// library's streams: a text held whole (the page's replay, a recording kept
// in memory) needs no stream, and a program that never makes one carries
// none of the streams' locale machinery. script/Streams.h adapts a stream
// to each, for the programs that read standard input or write a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace vesk {

class ScriptSource {
 public:
  static constexpr int kEnd = -1;     // the text has ended
  static constexpr int kFailed = -2;  // the text cannot be read on
  virtual ~ScriptSource() = default;
  // The next byte (0 to 255), kEnd or kFailed.
  virtual int Next() = 0;
};

// A text held whole.
class TextSource final : public ScriptSource {
 public:
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  int Next() override { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : kEnd; }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

class ScriptSink {
 public:
  virtual ~ScriptSink() = default;
  // Writes one line and its line feed.
  virtual void Line(std::string_view line) = 0;
  // Passes on what was written; false once writing has failed.
  virtual bool Commit() = 0;
};

// Lines kept in a string.
class TextSink final : public ScriptSink {
 public:
  explicit TextSink(std::string& text) : text_(text) {}
  void Line(std::string_view line) override {
    text_ += line;
    text_ += '\n';
  }
  bool Commit() override { return true; }

 private:
  std::string& text_;
};

}  // namespace vesk
