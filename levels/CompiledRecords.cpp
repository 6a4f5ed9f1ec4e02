#include "levels/CompiledRecords.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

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
  std::vector<std::string_view> texts(textCount);
  for (std::uint32_t i = 0; i < textCount; ++i, at += kTextWords * kWord) {
    const std::uint32_t offset = Word(at), size = Word(at + kWord);
    if (offset > poolSize || size > poolSize - offset) return std::nullopt;
    texts[i] = std::string_view(pool + offset, size);
  }
  bool ok = true;
  auto text = [&](std::uint32_t index) {
    if (index >= textCount) {
      ok = false;
      return std::string_view();
    }
    return texts[index];
  };

  CompiledRecords records;
  // Every list is sized first, so that the spans into them stay valid.
  records.objects.resize(objectCount);
  records.properties.resize(propertyCount);
  records.numbers.resize(numberCount);
  records.styles.resize(styleCount);
  records.panels.resize(panelCount);
  const unsigned char* objectAt = at;
  const unsigned char* propertyAt = objectAt + std::size_t{objectCount} * kObjectWords * kWord;
  const unsigned char* numberAt = propertyAt + std::size_t{propertyCount} * kPropertyWords * kWord;
  const unsigned char* styleAt = numberAt + std::size_t{numberCount} * kWord;
  const unsigned char* panelAt = styleAt + std::size_t{styleCount} * kWord;
  for (std::uint32_t n = 0; n < numberCount; ++n)
    records.numbers[n] = static_cast<std::int32_t>(Word(numberAt + n * kWord));
  for (std::uint32_t s = 0; s < styleCount; ++s) records.styles[s] = text(Word(styleAt + s * kWord));
  for (std::uint32_t s = 0; s < panelCount; ++s, panelAt += kPanelWords * kWord)
    records.panels[s] = {text(Word(panelAt)), static_cast<std::int32_t>(Word(panelAt + kWord))};

  std::size_t property = 0, number = 0, style = 0, panel = 0;
  for (ObjectRecord& object : records.objects) {
    object.className = text(Word(objectAt));
    object.name = text(Word(objectAt + kWord));
    object.parent = static_cast<std::int32_t>(Word(objectAt + 2 * kWord));
    object.field = static_cast<std::int32_t>(Word(objectAt + 3 * kWord));
    object.file = text(Word(objectAt + 4 * kWord));
    object.line = static_cast<std::int32_t>(Word(objectAt + 5 * kWord));
    const std::uint32_t count = Word(objectAt + 6 * kWord);
    objectAt += kObjectWords * kWord;
    if (count > propertyCount - property) return std::nullopt;
    object.properties = std::span<const PropertyRecord>(records.properties.data() + property, count);
    for (const std::size_t end = property + count; property < end; ++property, propertyAt += kPropertyWords * kWord) {
      PropertyRecord& record = records.properties[property];
      record.name = text(Word(propertyAt));
      const std::uint32_t kind = Word(propertyAt + kWord);
      if (kind > kLastKind) return std::nullopt;
      record.kind = static_cast<PropKind>(kind);
      record.line = static_cast<std::int32_t>(Word(propertyAt + 2 * kWord));
      record.integer = static_cast<std::int64_t>(std::uint64_t{Word(propertyAt + 3 * kWord)} |
                                                 std::uint64_t{Word(propertyAt + 4 * kWord)} << 32);
      record.text = text(Word(propertyAt + 5 * kWord));
      const std::uint32_t numbers = Word(propertyAt + 6 * kWord);
      const std::uint32_t styles = Word(propertyAt + 7 * kWord);
      const std::uint32_t panels = Word(propertyAt + 8 * kWord);
      if (numbers > numberCount - number || styles > styleCount - style || panels > panelCount - panel)
        return std::nullopt;
      record.numbers = std::span<const std::int32_t>(records.numbers.data() + number, numbers);
      record.styles = std::span<const std::string_view>(records.styles.data() + style, styles);
      record.panels = std::span<const StatusPanelRecord>(records.panels.data() + panel, panels);
      number += numbers;
      style += styles;
      panel += panels;
    }
  }
  // Every property, number, style and panel belongs to exactly one record.
  if (!ok || property != propertyCount || number != numberCount || style != styleCount || panel != panelCount)
    return std::nullopt;
  return std::optional<CompiledRecords>(std::move(records));
}

}  // namespace vesk
