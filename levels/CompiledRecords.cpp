#include "levels/CompiledRecords.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Leb128.h"

namespace vesk {
namespace {

// Every text is written once into a pool and named by its index; every
// number is a variable-length integer (seven bits a byte, low bits first;
// signed ones zigzagged, so that small negative numbers stay short), which
// makes the records a third of their size in words, mostly small indices and
// counts. Each object is followed by its properties, and each property by its
// numbers, styles and panels, so that one pass in order reads them all.
constexpr std::string_view kMagic = "VeskRecords4";
constexpr std::size_t kCounts = 7;  // texts, pool bytes, objects, properties, numbers, styles, panels
// The fewest bytes each takes, by which the counts at the head are checked
// against the size of the whole before anything is allocated for them.
constexpr std::uint64_t kLeastObject = 7;    // class, name, parent, field, file, line, properties
constexpr std::uint64_t kLeastProperty = 8;  // name, kind, line, integer, text, numbers, styles, panels
constexpr std::uint64_t kLeastPanel = 2;     // text, width

class Writer {
 public:
  void Unsigned(std::uint64_t value) { AppendLeb128(out_, value); }
  void Signed(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    Unsigned(bits << 1 ^ (value < 0 ? ~std::uint64_t{0} : 0));
  }
  std::string& Out() { return out_; }

 private:
  std::string out_;
};

// Reads the numbers Writer writes; once the bytes run out or a number does
// not fit, every later read gives 0 and the reader stays failed (it then
// stands at the end, so that the one-byte path below never takes a byte).
class Reader {
 public:
  Reader(const unsigned char* at, const unsigned char* end) : at_(at), end_(end) {}

  // Nearly every number of the records takes one or two bytes.
  std::uint64_t Unsigned() {
    if (end_ - at_ >= 2) {
      if (at_[0] < 0x80) return *at_++;
      if (at_[1] < 0x80) {
        const std::uint64_t value = (at_[0] & 0x7Fu) | std::uint64_t{at_[1]} << 7;
        at_ += 2;
        return value;
      }
    }
    return Longer();
  }
  std::int64_t Signed() {
    const std::uint64_t bits = Unsigned();
    return static_cast<std::int64_t>(bits >> 1 ^ (0 - (bits & 1)));
  }
  std::uint32_t Unsigned32() {
    const std::uint64_t value = Unsigned();
    if (value <= UINT32_MAX) return static_cast<std::uint32_t>(value);
    Fail();
    return 0;
  }
  std::int32_t Signed32() {
    const std::int64_t value = Signed();
    if (value >= INT32_MIN && value <= INT32_MAX) return static_cast<std::int32_t>(value);
    Fail();
    return 0;
  }
  // The next `size` bytes, or null when there are fewer.
  const unsigned char* Take(std::uint64_t size) {
    if (!ok_ || size > static_cast<std::uint64_t>(end_ - at_)) {
      Fail();
      return nullptr;
    }
    const unsigned char* taken = at_;
    at_ += size;
    return taken;
  }
  bool Ok() const { return ok_; }
  bool AtEnd() const { return at_ == end_; }

 private:
  std::uint64_t Longer() {
    std::uint64_t value = 0;
    if (ok_ && ReadLeb128(at_, end_, value)) return value;
    Fail();
    return 0;
  }
  void Fail() {
    ok_ = false;
    at_ = end_;
  }

  const unsigned char* at_;
  const unsigned char* end_;
  bool ok_ = true;
};

// The pool of texts, each written once, the most used first: an index below
// 128 takes one byte, and the class names, property names and pictures that
// most records name then all have one.
class TextPool {
 public:
  void Count(std::string_view text) {
    const auto [at, added] = uses_.try_emplace(text, Use{0, uses_.size()});
    ++at->second.count;
  }
  // Orders the texts counted; Index then names each.
  void Order() {
    std::vector<std::pair<std::string_view, Use>> texts(uses_.begin(), uses_.end());
    std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
      return a.second.count != b.second.count ? a.second.count > b.second.count : a.second.first < b.second.first;
    });
    for (const auto& [text, use] : texts) {
      index_.emplace(text, static_cast<std::uint32_t>(sizes_.size()));
      sizes_.push_back(static_cast<std::uint32_t>(text.size()));
      pool_ += text;
    }
  }
  std::uint32_t Index(std::string_view text) const { return index_.at(text); }
  const std::string& Pool() const { return pool_; }
  const std::vector<std::uint32_t>& Sizes() const { return sizes_; }

 private:
  struct Use {
    std::size_t count;
    std::size_t first;  // the order of first use, between texts used as often
  };
  std::unordered_map<std::string_view, Use> uses_;
  std::unordered_map<std::string_view, std::uint32_t> index_;
  std::vector<std::uint32_t> sizes_;
  std::string pool_;
};

constexpr std::uint32_t kLastKind = static_cast<std::uint32_t>(PropKind::KeyEvent);

// Every text and number of the records in the order they are written, to
// `out`'s Text, Unsigned and Signed. An object's line is written as the step
// from the object before, a property's as the step from its object's, which
// keeps both mostly to one byte.
template <class Out>
void WalkRecords(std::span<const ObjectRecord> objects, Out& out) {
  std::int64_t lastLine = 0;
  for (const ObjectRecord& object : objects) {
    out.Text(object.className);
    out.Text(object.name);
    out.Signed(object.parent);
    out.Signed(object.field);
    out.Text(object.file);
    out.Signed(std::int64_t{object.line} - lastLine);
    lastLine = object.line;
    out.Unsigned(object.properties.size());
    for (const PropertyRecord& property : object.properties) {
      out.Text(property.name);
      out.Unsigned(static_cast<std::uint32_t>(property.kind));
      out.Signed(std::int64_t{property.line} - object.line);
      out.Signed(property.integer);
      out.Text(property.text);
      out.Unsigned(property.numbers.size());
      out.Unsigned(property.styles.size());
      out.Unsigned(property.panels.size());
      for (std::int32_t number : property.numbers) out.Signed(number);
      for (std::string_view style : property.styles) out.Text(style);
      for (const StatusPanelRecord& panel : property.panels) {
        out.Text(panel.text);
        out.Signed(panel.width);
      }
    }
  }
}

}  // namespace

std::string EncodeRecords(std::span<const ObjectRecord> objects) {
  TextPool texts;
  struct Counter {
    TextPool& texts;
    void Text(std::string_view text) { texts.Count(text); }
    void Unsigned(std::uint64_t) {}
    void Signed(std::int64_t) {}
  } counter{texts};
  WalkRecords(objects, counter);
  texts.Order();

  struct RecordWriter : Writer {
    const TextPool& texts;
    explicit RecordWriter(const TextPool& pool) : texts(pool) {}
    void Text(std::string_view text) { Unsigned(texts.Index(text)); }
  } records(texts);
  WalkRecords(objects, records);

  std::uint64_t properties = 0, numbers = 0, styles = 0, panels = 0;
  for (const ObjectRecord& object : objects) {
    for (const PropertyRecord& property : object.properties) {
      ++properties;
      numbers += property.numbers.size();
      styles += property.styles.size();
      panels += property.panels.size();
    }
  }
  Writer out;
  out.Out() += kMagic;
  for (std::uint64_t count : {std::uint64_t{texts.Sizes().size()}, std::uint64_t{texts.Pool().size()},
                              std::uint64_t{objects.size()}, properties, numbers, styles, panels})
    out.Unsigned(count);
  out.Out() += texts.Pool();
  for (std::uint32_t size : texts.Sizes()) out.Unsigned(size);
  out.Out() += records.Out();
  return std::move(out.Out());
}

std::optional<CompiledRecords> DecodeRecords(std::string_view bytes) {
  if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  Reader in(begin + kMagic.size(), begin + bytes.size());
  std::uint32_t counts[kCounts];
  for (std::uint32_t& count : counts) count = in.Unsigned32();
  const std::uint32_t textCount = counts[0], poolSize = counts[1], objectCount = counts[2], propertyCount = counts[3],
                      numberCount = counts[4], styleCount = counts[5], panelCount = counts[6];
  // Every count is bounded by the bytes' own size before it sizes anything
  // (64-bit sums of 32-bit counts times small sizes cannot overflow).
  const std::uint64_t least = std::uint64_t{poolSize} + textCount + kLeastObject * objectCount +
                              kLeastProperty * propertyCount + numberCount + styleCount + kLeastPanel * panelCount;
  if (!in.Ok() || least > bytes.size()) return std::nullopt;
  const char* pool = reinterpret_cast<const char*>(in.Take(poolSize));
  if (!in.Ok()) return std::nullopt;

  // One block for everything decoded, each part at a multiple of its
  // alignment: the records, then the lists their spans view, the table of
  // texts used while decoding, and the numbers last. Where the parts' sizes
  // are multiples of the next one's alignment (64-bit machines) the
  // rounding adds nothing; on 32-bit ones an object record can end half-way
  // into the next record's alignment.
  static_assert(alignof(ObjectRecord) <= alignof(std::max_align_t) &&
                alignof(PropertyRecord) <= alignof(std::max_align_t) &&
                alignof(std::string_view) <= alignof(std::max_align_t) &&
                alignof(StatusPanelRecord) <= alignof(std::max_align_t));
  const auto alignUp = [](std::size_t offset, std::size_t alignment) {
    return (offset + alignment - 1) / alignment * alignment;
  };
  const std::size_t propertiesAt = alignUp(std::size_t{objectCount} * sizeof(ObjectRecord), alignof(PropertyRecord));
  const std::size_t stylesAt =
      alignUp(propertiesAt + std::size_t{propertyCount} * sizeof(PropertyRecord), alignof(std::string_view));
  const std::size_t panelsAt =
      alignUp(stylesAt + std::size_t{styleCount} * sizeof(std::string_view), alignof(StatusPanelRecord));
  const std::size_t textsAt =
      alignUp(panelsAt + std::size_t{panelCount} * sizeof(StatusPanelRecord), alignof(std::string_view));
  const std::size_t numbersAt =
      alignUp(textsAt + std::size_t{textCount} * sizeof(std::string_view), alignof(std::int32_t));
  const std::size_t blockSize = numbersAt + std::size_t{numberCount} * sizeof(std::int32_t);
  CompiledRecords records;
  records.storage.reset(new std::byte[blockSize == 0 ? 1 : blockSize]);
  std::byte* const block = records.storage.get();
  auto* const objects = reinterpret_cast<ObjectRecord*>(block);
  auto* const properties = reinterpret_cast<PropertyRecord*>(block + propertiesAt);
  auto* const styles = reinterpret_cast<std::string_view*>(block + stylesAt);
  auto* const panels = reinterpret_cast<StatusPanelRecord*>(block + panelsAt);
  auto* const texts = reinterpret_cast<std::string_view*>(block + textsAt);
  auto* const numbers = reinterpret_cast<std::int32_t*>(block + numbersAt);

  // The texts lie in the pool one after another and fill it.
  std::uint64_t offset = 0;
  for (std::uint32_t i = 0; i < textCount; ++i) {
    const std::uint32_t size = in.Unsigned32();
    if (!in.Ok() || size > poolSize - offset) return std::nullopt;
    std::construct_at(texts + i, pool + offset, size);
    offset += size;
  }
  if (offset != poolSize) return std::nullopt;
  // An index beyond the table reads as the empty text and the bytes are
  // refused at the end.
  bool ok = true;
  auto text = [&](std::uint32_t index) {
    if (index >= textCount) {
      ok = false;
      return std::string_view();
    }
    return texts[index];
  };

  std::uint32_t property = 0, number = 0, style = 0, panel = 0;
  // A line is a step from another; a step that could not come between two
  // lines gives a line out of range, which is refused.
  std::int64_t lastLine = 0;
  const auto lineAfter = [&in](std::int64_t base) {
    constexpr std::int64_t kSpan = std::int64_t{1} << 32;
    const std::int64_t step = in.Signed();
    return step >= -kSpan && step <= kSpan ? base + step : std::int64_t{INT32_MAX} + 1;
  };
  for (std::uint32_t o = 0; o < objectCount; ++o) {
    const std::string_view className = text(in.Unsigned32());
    const std::string_view name = text(in.Unsigned32());
    const std::int32_t parent = in.Signed32();
    const std::int32_t field = in.Signed32();
    const std::string_view file = text(in.Unsigned32());
    const std::int64_t line = lineAfter(lastLine);
    lastLine = line;
    const std::uint32_t count = in.Unsigned32();
    if (!in.Ok() || line < INT32_MIN || line > INT32_MAX || count > propertyCount - property) return std::nullopt;
    std::construct_at(objects + o, ObjectRecord{className, name, parent, field, file, static_cast<std::int32_t>(line),
                                                std::span<const PropertyRecord>(properties + property, count)});
    for (const std::uint32_t last = property + count; property < last; ++property) {
      const std::string_view propertyName = text(in.Unsigned32());
      const std::uint32_t kind = in.Unsigned32();
      const std::int64_t propertyLine = lineAfter(line);
      const std::int64_t integer = in.Signed();
      const std::string_view propertyText = text(in.Unsigned32());
      const std::uint32_t numberSize = in.Unsigned32();
      const std::uint32_t styleSize = in.Unsigned32();
      const std::uint32_t panelSize = in.Unsigned32();
      if (!in.Ok() || kind > kLastKind || propertyLine < INT32_MIN || propertyLine > INT32_MAX ||
          numberSize > numberCount - number || styleSize > styleCount - style || panelSize > panelCount - panel)
        return std::nullopt;
      std::construct_at(
          properties + property,
          PropertyRecord{propertyName, static_cast<PropKind>(kind), static_cast<std::int32_t>(propertyLine), integer,
                         propertyText, std::span<const std::int32_t>(numbers + number, numberSize),
                         std::span<const std::string_view>(styles + style, styleSize),
                         std::span<const StatusPanelRecord>(panels + panel, panelSize)});
      for (const std::uint32_t end = number + numberSize; number < end; ++number)
        std::construct_at(numbers + number, in.Signed32());
      for (const std::uint32_t end = style + styleSize; style < end; ++style)
        std::construct_at(styles + style, text(in.Unsigned32()));
      for (const std::uint32_t end = panel + panelSize; panel < end; ++panel) {
        const std::string_view panelText = text(in.Unsigned32());
        std::construct_at(panels + panel, StatusPanelRecord{panelText, in.Signed32()});
      }
    }
  }
  // Every property, number, style and panel belongs to exactly one record,
  // and nothing follows the last.
  if (!ok || !in.Ok() || !in.AtEnd() || property != propertyCount || number != numberCount || style != styleCount ||
      panel != panelCount)
    return std::nullopt;
  records.objects = std::span<const ObjectRecord>(objects, objectCount);
  return std::optional<CompiledRecords>(std::move(records));
}

}  // namespace vesk
