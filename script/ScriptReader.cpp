#include "script/ScriptReader.h"

#include <string_view>

namespace vesk {

ScriptReader::Status ScriptReader::Next(std::string& line) {
  if (stopped_) return Status::End;
  buffer_.resize(kLongestLine + 1);
  std::streamsize count = 0;
  try {
    in_.getline(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    count = in_.gcount();
  } catch (const std::ios_base::failure&) {
    in_.setstate(std::ios::badbit);
  }
  if (in_.bad()) {
    stopped_ = true;
    ++number_;
    return Status::Failed;
  }
  if (in_.fail()) {
    stopped_ = true;
    if (in_.eof() && count == 0) return Status::End;
    ++number_;
    // getline fails on a full buffer; any other failure is the stream's.
    return count == static_cast<std::streamsize>(kLongestLine) ? Status::TooLong : Status::Failed;
  }
  ++number_;
  // gcount counts the line feed that getline took out.
  auto length = static_cast<std::size_t>(count) - (in_.eof() ? 0 : 1);
  if (in_.eof()) stopped_ = true;
  std::string_view text(buffer_.data(), length);
  if (number_ == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  line.assign(text);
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
