// The level description as typed records: what the reader makes of the YAML
// files and what the build compiles into the game, so that start-up only
// applies records and parses nothing.
//
// The records are views: into a Description's own storage when read from
// text, into static arrays when compiled.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Properties.h"

namespace vesk {

struct StatusPanelRecord {
  std::string_view text;
  std::int32_t width = 0;
};

// One property as written, its value already converted to the property's kind.
struct PropertyRecord {
  std::string_view name;
  PropKind kind = PropKind::Integer;
  int line = 0;
  std::int64_t integer = 0;                  // Integer, Color, Enum (the index), Boolean (0 or 1)
  std::string_view text;                     // Text, the picture id, the handler's name
  std::span<const std::int32_t> numbers;     // Rect
  std::span<const std::string_view> styles;  // FontStyle
  std::span<const StatusPanelRecord> panels;
};

// Which of the window's fields (game/Fields.inc) an object fills, by its
// place in that list: found by the build for compiled records, so that
// start-up looks up no names for it; records read from text leave it to the
// window to find by name.
inline constexpr std::int32_t kNoField = -1;
inline constexpr std::int32_t kFieldByName = -2;

// One object, in creation order. The first record is the window itself and
// has no class; every other object names the record of its parent.
struct ObjectRecord {
  std::string_view className;
  std::string_view name;
  int parent = -1;                    // index of the parent's record, -1 for the window
  std::int32_t field = kFieldByName;  // a field's index, kNoField or kFieldByName
  std::string_view file;
  int line = 0;
  std::span<const PropertyRecord> properties;
};

// Records read from text, with the storage they point into. Moving keeps
// every view valid; copying is not offered.
class Description {
 public:
  Description() = default;
  Description(Description&&) = default;
  Description& operator=(Description&&) = default;
  Description(const Description&) = delete;
  Description& operator=(const Description&) = delete;

  std::vector<ObjectRecord> objects;

  std::string_view Keep(std::string text) { return texts_.emplace_back(std::move(text)); }
  std::span<const std::int32_t> Keep(std::vector<std::int32_t> items) {
    return numbers_.emplace_back(std::move(items));
  }
  std::span<const std::string_view> Keep(std::vector<std::string_view> items) {
    return styles_.emplace_back(std::move(items));
  }
  std::span<const StatusPanelRecord> Keep(std::vector<StatusPanelRecord> items) {
    return panels_.emplace_back(std::move(items));
  }
  std::span<const PropertyRecord> Keep(std::vector<PropertyRecord> items) {
    return properties_.emplace_back(std::move(items));
  }

 private:
  std::deque<std::string> texts_;
  std::deque<std::vector<std::int32_t>> numbers_;
  std::deque<std::vector<std::string_view>> styles_;
  std::deque<std::vector<StatusPanelRecord>> panels_;
  std::deque<std::vector<PropertyRecord>> properties_;
};

}  // namespace vesk
