/*
 * Cuts the source's blocks into numbered lines without their line endings. Next has a quick path
 * for a line lying whole in the current block and a loop that joins pieces across blocks; once
 * stopped_ is set, it returns End.
 */
#include "script/ScriptReader.h"

#include <cstring>
#include <string_view>

namespace vesk {

ScriptReader::Status ScriptReader::Next(std::string& line) {
  if (stopped_) return Status::End;
  // The usual line: whole within the block at hand.
  if (at_ != end_) {
    // The first line is left to the loop below, which strips a byte order mark.
    if (const auto* feed = static_cast<const char*>(std::memchr(at_, '\n', static_cast<std::size_t>(end_ - at_)));
        feed && static_cast<std::size_t>(feed - at_) <= kLongestLine && number_ != 0) {
      const char* const start = at_;
      at_ = feed + 1;
      ++number_;
      line.assign(start, static_cast<std::size_t>(feed - start) - (feed != start && feed[-1] == '\r' ? 1 : 0));
      return Status::Line;
    }
  }
  line.clear();
  // Tells a last line without a line feed from the true end: "a\nb" gives two lines, "a\n" just
  // one.
  bool any = false;  // a byte of this line, its line feed included
  for (;;) {
    if (at_ == end_) {
      const int got = in_->Fill(at_, end_);
      if (got == ScriptSource::kFailed) {
        stopped_ = true;
        ++number_;
        return Status::Failed;
      }
      if (got != ScriptSource::kBlock) {
        stopped_ = true;
        if (!any) return Status::End;
        break;
      }
    }
    any = true;
    const auto* feed = static_cast<const char*>(std::memchr(at_, '\n', static_cast<std::size_t>(end_ - at_)));
    const char* const stop = feed ? feed : end_;
    const auto size = static_cast<std::size_t>(stop - at_);
    // line never outgrows kLongestLine, so the subtraction cannot wrap. A carriage return counts
    // towards the length.
    if (size > kLongestLine - line.size()) {
      // The line as far as it may go, as a byte-by-byte reader holds it.
      line.append(at_, kLongestLine - line.size());
      stopped_ = true;
      // Counted although it failed, so the number names the offending line.
      ++number_;
      return Status::TooLong;
    }
    line.append(at_, size);
    at_ = stop;
    if (feed) {
      ++at_;
      break;
    }
  }
  ++number_;
  if (number_ == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return Status::Line;
}

std::string ScriptReader::Reason(Status status) {
  switch (status) {
    case Status::TooLong:
      return "the line is longer than " + std::to_string(kLongestLine) + " bytes";
    case Status::Failed:
      return "the script cannot be read on: a read error";
    default:
      return std::string();
  }
}

}  // namespace vesk
