#include "levels/CompiledRecords.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vesk {
namespace {

// Every text is written once into a pool and named by its index, and every
// record has a fixed size, so the size of the whole is known from the counts
// at the head: one check of it replaces a check per field, and a record is
// read as a row of words.
constexpr std::string_view kMagic = "VeskRecords3";
constexpr std::size_t kWord = 4;
constexpr std::size_t kCounts = 7;         // texts, pool bytes, objects, properties, numbers, styles, panels
constexpr std::size_t kTextWords = 2;      // offset, size
constexpr std::size_t kObjectWords = 7;    // class, name, parent, field, file, line, properties
constexpr std::size_t kPropertyWords = 9;  // name, kind, line, integer (low, high), text, numbers, styles, panels
constexpr std::size_t kPanelWords = 2;     // text, width

class Writer {
 public:
  void U32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out_ += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
  std::string& Out() { return out_; }

 private:
  std::string out_;
};

// The pool of texts, each written once.
class TextPool {
 public:
  std::uint32_t Index(std::string_view text) {
    const auto [at, added] = index_.try_emplace(text, static_cast<std::uint32_t>(spans_.size()));
    if (added) {
      spans_.emplace_back(static_cast<std::uint32_t>(pool_.size()), static_cast<std::uint32_t>(text.size()));
      pool_ += text;
    }
    return at->second;
  }
  const std::string& Pool() const { return pool_; }
  const std::vector<std::pair<std::uint32_t, std::uint32_t>>& Spans() const { return spans_; }

 private:
  std::unordered_map<std::string_view, std::uint32_t> index_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans_;
  std::string pool_;
};

// Written out byte by byte, which the compiler turns into one load.
inline std::uint32_t Word(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

constexpr std::uint32_t kLastKind = static_cast<std::uint32_t>(PropKind::KeyEvent);

}  // namespace

std::string EncodeRecords(std::span<const ObjectRecord> objects) {
  TextPool texts;
  Writer records;
  std::vector<std::uint32_t> counts(kCounts, 0);
  std::string properties, numbers, styles, panels;
  Writer propertyOut, numberOut, styleOut, panelOut;
  for (const ObjectRecord& object : objects) {
    records.U32(texts.Index(object.className));
    records.U32(texts.Index(object.name));
    records.I32(object.parent);
    records.I32(object.field);
    records.U32(texts.Index(object.file));
    records.I32(object.line);
    records.U32(static_cast<std::uint32_t>(object.properties.size()));
    for (const PropertyRecord& property : object.properties) {
      propertyOut.U32(texts.Index(property.name));
      propertyOut.U32(static_cast<std::uint32_t>(property.kind));
      propertyOut.I32(property.line);
      const auto bits = static_cast<std::uint64_t>(property.integer);
      propertyOut.U32(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
      propertyOut.U32(static_cast<std::uint32_t>(bits >> 32));
      propertyOut.U32(texts.Index(property.text));
      propertyOut.U32(static_cast<std::uint32_t>(property.numbers.size()));
      propertyOut.U32(static_cast<std::uint32_t>(property.styles.size()));
      propertyOut.U32(static_cast<std::uint32_t>(property.panels.size()));
      for (std::int32_t number : property.numbers) numberOut.I32(number);
      for (std::string_view style : property.styles) styleOut.U32(texts.Index(style));
      for (const StatusPanelRecord& panel : property.panels) {
        panelOut.U32(texts.Index(panel.text));
        panelOut.I32(panel.width);
      }
      ++counts[3];
      counts[4] += static_cast<std::uint32_t>(property.numbers.size());
      counts[5] += static_cast<std::uint32_t>(property.styles.size());
      counts[6] += static_cast<std::uint32_t>(property.panels.size());
    }
  }
  counts[0] = static_cast<std::uint32_t>(texts.Spans().size());
  counts[1] = static_cast<std::uint32_t>(texts.Pool().size());
  counts[2] = static_cast<std::uint32_t>(objects.size());
  Writer out;
  out.Out() += kMagic;
  for (std::uint32_t count : counts) out.U32(count);
  out.Out() += texts.Pool();
  for (const auto& [offset, size] : texts.Spans()) {
    out.U32(offset);
    out.U32(size);
  }
  out.Out() += records.Out();
  out.Out() += propertyOut.Out();
  out.Out() += numberOut.Out();
  out.Out() += styleOut.Out();
  out.Out() += panelOut.Out();
  return std::move(out.Out());
}

std::optional<CompiledRecords> DecodeRecords(std::string_view bytes) {
  if (bytes.size() < kMagic.size() + kCounts * kWord || bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data() + kMagic.size());
  std::uint32_t counts[kCounts];
  for (std::size_t i = 0; i < kCounts; ++i, at += kWord) counts[i] = Word(at);
  const std::uint32_t textCount = counts[0], poolSize = counts[1], objectCount = counts[2], propertyCount = counts[3],
                      numberCount = counts[4], styleCount = counts[5], panelCount = counts[6];
  // 64-bit sums of 32-bit counts times small sizes cannot overflow.
  const std::uint64_t expected =
      std::uint64_t{kMagic.size()} + kCounts * kWord + poolSize +
      kWord * (std::uint64_t{textCount} * kTextWords + std::uint64_t{objectCount} * kObjectWords +
               std::uint64_t{propertyCount} * kPropertyWords + numberCount + styleCount +
               std::uint64_t{panelCount} * kPanelWords);
  if (bytes.size() != expected) return std::nullopt;

  const char* pool = reinterpret_cast<const char*>(at);
  at += poolSize;

  // One block for everything decoded, each part at a multiple of its
  // alignment: the records, then the lists their spans view, the table of
  // texts used while decoding, and the numbers last. Every size here is
  // bounded by the bytes' own size, checked above. Where the parts' sizes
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

  for (std::uint32_t i = 0; i < textCount; ++i, at += kTextWords * kWord) {
    const std::uint32_t offset = Word(at), size = Word(at + kWord);
    if (offset > poolSize || size > poolSize - offset) return std::nullopt;
    std::construct_at(texts + i, pool + offset, size);
  }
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

  const unsigned char* objectAt = at;
  const unsigned char* propertyAt = objectAt + std::size_t{objectCount} * kObjectWords * kWord;
  const unsigned char* numberAt = propertyAt + std::size_t{propertyCount} * kPropertyWords * kWord;
  const unsigned char* styleAt = numberAt + std::size_t{numberCount} * kWord;
  const unsigned char* panelAt = styleAt + std::size_t{styleCount} * kWord;
  for (std::uint32_t n = 0; n < numberCount; ++n)
    std::construct_at(numbers + n, static_cast<std::int32_t>(Word(numberAt + n * kWord)));
  for (std::uint32_t s = 0; s < styleCount; ++s) std::construct_at(styles + s, text(Word(styleAt + s * kWord)));
  for (std::uint32_t s = 0; s < panelCount; ++s, panelAt += kPanelWords * kWord)
    std::construct_at(panels + s,
                      StatusPanelRecord{text(Word(panelAt)), static_cast<std::int32_t>(Word(panelAt + kWord))});

  // The properties follow each other in the order of their objects, and so
  // do their numbers, styles and panels.
  std::size_t number = 0, style = 0, panel = 0;
  for (std::uint32_t p = 0; p < propertyCount; ++p, propertyAt += kPropertyWords * kWord) {
    const std::uint32_t kind = Word(propertyAt + kWord);
    const std::uint32_t numberSize = Word(propertyAt + 6 * kWord);
    const std::uint32_t styleSize = Word(propertyAt + 7 * kWord);
    const std::uint32_t panelSize = Word(propertyAt + 8 * kWord);
    if (kind > kLastKind || numberSize > numberCount - number || styleSize > styleCount - style ||
        panelSize > panelCount - panel)
      return std::nullopt;
    std::construct_at(
        properties + p,
        PropertyRecord{text(Word(propertyAt)), static_cast<PropKind>(kind),
                       static_cast<std::int32_t>(Word(propertyAt + 2 * kWord)),
                       static_cast<std::int64_t>(std::uint64_t{Word(propertyAt + 3 * kWord)} |
                                                 std::uint64_t{Word(propertyAt + 4 * kWord)} << 32),
                       text(Word(propertyAt + 5 * kWord)), std::span<const std::int32_t>(numbers + number, numberSize),
                       std::span<const std::string_view>(styles + style, styleSize),
                       std::span<const StatusPanelRecord>(panels + panel, panelSize)});
    number += numberSize;
    style += styleSize;
    panel += panelSize;
  }

  std::size_t property = 0;
  for (std::uint32_t o = 0; o < objectCount; ++o, objectAt += kObjectWords * kWord) {
    const std::uint32_t count = Word(objectAt + 6 * kWord);
    if (count > propertyCount - property) return std::nullopt;
    std::construct_at(objects + o, ObjectRecord{text(Word(objectAt)), text(Word(objectAt + kWord)),
                                                static_cast<std::int32_t>(Word(objectAt + 2 * kWord)),
                                                static_cast<std::int32_t>(Word(objectAt + 3 * kWord)),
                                                text(Word(objectAt + 4 * kWord)),
                                                static_cast<std::int32_t>(Word(objectAt + 5 * kWord)),
                                                std::span<const PropertyRecord>(properties + property, count)});
    property += count;
  }
  // Every property, number, style and panel belongs to exactly one record.
  if (!ok || property != propertyCount || number != numberCount || style != styleCount || panel != panelCount)
    return std::nullopt;
  records.objects = std::span<const ObjectRecord>(objects, objectCount);
  return std::optional<CompiledRecords>(std::move(records));
}

}  // namespace vesk
