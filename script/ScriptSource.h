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
  static constexpr int kBlock = 0;    // a block of the text was handed out
  static constexpr int kEnd = -1;     // the text has ended
  static constexpr int kFailed = -2;  // the text cannot be read on
  virtual ~ScriptSource() = default;
  // The next block of the text, at least one byte in [begin, end), valid
  // until the next call: kBlock; else kEnd or kFailed. A reader asks once
  // a block, not once a byte.
  virtual int Fill(const char*& begin, const char*& end) = 0;
};

// A text held whole: one block.
class TextSource final : public ScriptSource {
 public:
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  int Fill(const char*& begin, const char*& end) override {
    if (given_ || text_.empty()) return kEnd;
    given_ = true;
    begin = text_.data();
    end = begin + text_.size();
    return kBlock;
  }

 private:
  std::string text_;
  bool given_ = false;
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
