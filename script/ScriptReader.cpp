/*
 * Assembles lines from single bytes of a source, without their line ending or a leading byte-order
 * mark. The end of the text or an error sets stopped_, and each later call then returns End.
 */
#include "script/ScriptReader.h"

#include <string_view>

namespace vesk {

ScriptReader::Status ScriptReader::Next(std::string& line) {
  if (stopped_) return Status::End;
  line.clear();
  bool any = false;  // a byte of this line, its line feed included
  for (;;) {
    const int c = in_->Next();
    if (c == ScriptSource::kFailed) {
      stopped_ = true;
      ++number_;
      return Status::Failed;
    }
    if (c == ScriptSource::kEnd) {
      stopped_ = true;
      // A text ending in a line feed yields no extra empty line.
      if (!any) return Status::End;
      break;
    }
    any = true;
    if (c == '\n') break;
    // Tested before the byte is stored, so exactly kLongestLine bytes pass; a carriage return
    // counts too.
    if (line.size() == kLongestLine) {
      stopped_ = true;
      ++number_;
      return Status::TooLong;
    }
    line.push_back(static_cast<char>(c));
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
