// Reads a script's lines one at a time, as vesk-sim, the window's replay
// and every other reader of the language read them: a line ends at a line
// feed (a carriage return before it is dropped), a byte-order mark at the
// start of the text is skipped, and a line may hold at most kLongestLine
// bytes, so that no input can make a reader hold more than that at once.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <string>

#include "script/ScriptSource.h"
#include "script/Streams.h"

namespace vesk {

class ScriptReader {
 public:
  static constexpr std::size_t kLongestLine = 64 * 1024;

  enum class Status {
    Line,     // `line` holds the next line
    End,      // the text ended
    TooLong,  // the line is longer than kLongestLine: reading stops here
    Failed,   // the source reported an error: reading stops here
  };

  explicit ScriptReader(ScriptSource& in) : in_(&in) {}
  explicit ScriptReader(std::istream& in) : owned_(std::make_unique<StreamSource>(in)), in_(owned_.get()) {}

  Status Next(std::string& line);
  // The number of the line read last (1-based); after TooLong, the long one's.
  int LineNumber() const { return number_; }
  // The reason of an error status, for "line N: REASON".
  static std::string Reason(Status status);

 private:
  std::unique_ptr<ScriptSource> owned_;  // a stream's adapter, when made from a stream
  ScriptSource* in_;
  const char* at_ = nullptr;  // what is left of the source's block
  const char* end_ = nullptr;
  int number_ = 0;
  bool stopped_ = false;
};

}  // namespace vesk
