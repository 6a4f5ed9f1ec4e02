#include "levels/CompiledRecords.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace vesk {
namespace {

constexpr std::string_view kMagic = "VeskRecords1";

class Writer {
 public:
  void U32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out_ += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
  void I64(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    U32(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
    U32(static_cast<std::uint32_t>(bits >> 32));
  }
  void Text(std::string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    out_ += text;
  }
  std::string& Out() { return out_; }

 private:
  std::string out_;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  std::uint32_t U32() {
    if (!Need(4)) return 0;
    // Written out byte by byte, which the compiler turns into one load.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + at_);
    const std::uint32_t value =
        std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
    at_ += 4;
    return value;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::int64_t I64() {
    const std::uint64_t low = U32();
    const std::uint64_t high = U32();
    return static_cast<std::int64_t>(low | (high << 32));
  }
  std::string_view Text() {
    const std::uint32_t size = U32();
    if (!Need(size)) return {};
    const std::string_view text(bytes_.data() + at_, size);
    at_ += size;
    return text;
  }
  // A count of items, each at least `least` bytes long: refused when the
  // bytes left cannot hold them.
  std::uint32_t Count(std::size_t least) {
    const std::uint32_t count = U32();
    if (ok_ && least > 0 && count > (bytes_.size() - at_) / least) ok_ = false;
    return ok_ ? count : 0;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  bool Need(std::size_t size) {
    if (!ok_ || bytes_.size() - at_ < size) ok_ = false;
    return ok_;
  }
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

constexpr int kLastKind = static_cast<int>(PropKind::KeyEvent);

}  // namespace

std::string EncodeRecords(std::span<const ObjectRecord> objects) {
  Writer out;
  out.Out() += kMagic;
  std::size_t properties = 0, numbers = 0, styles = 0, panels = 0;
  for (const ObjectRecord& object : objects) {
    properties += object.properties.size();
    for (const PropertyRecord& property : object.properties) {
      numbers += property.numbers.size();
      styles += property.styles.size();
      panels += property.panels.size();
    }
  }
  out.U32(static_cast<std::uint32_t>(objects.size()));
  out.U32(static_cast<std::uint32_t>(properties));
  out.U32(static_cast<std::uint32_t>(numbers));
  out.U32(static_cast<std::uint32_t>(styles));
  out.U32(static_cast<std::uint32_t>(panels));
  for (const ObjectRecord& object : objects) {
    out.Text(object.className);
    out.Text(object.name);
    out.I32(object.parent);
    out.Text(object.file);
    out.I32(object.line);
    out.U32(static_cast<std::uint32_t>(object.properties.size()));
    for (const PropertyRecord& property : object.properties) {
      out.Text(property.name);
      out.U32(static_cast<std::uint32_t>(property.kind));
      out.I32(property.line);
      out.I64(property.integer);
      out.Text(property.text);
      out.U32(static_cast<std::uint32_t>(property.numbers.size()));
      for (std::int32_t number : property.numbers) out.I32(number);
      out.U32(static_cast<std::uint32_t>(property.styles.size()));
      for (std::string_view style : property.styles) out.Text(style);
      out.U32(static_cast<std::uint32_t>(property.panels.size()));
      for (const StatusPanelRecord& panel : property.panels) {
        out.Text(panel.text);
        out.I32(panel.width);
      }
    }
  }
  return std::move(out.Out());
}

std::optional<CompiledRecords> DecodeRecords(std::string_view bytes) {
  if (bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  Reader in(bytes.substr(kMagic.size()));
  CompiledRecords records;
  // Every list is sized first, so that the spans into them stay valid.
  const std::uint32_t objects = in.Count(4);
  records.objects.reserve(objects);
  records.properties.reserve(in.Count(4));
  records.numbers.reserve(in.Count(4));
  records.styles.reserve(in.Count(4));
  records.panels.reserve(in.Count(4));
  for (std::uint32_t i = 0; i < objects && in.ok(); ++i) {
    ObjectRecord object;
    object.className = in.Text();
    object.name = in.Text();
    object.parent = in.I32();
    object.file = in.Text();
    object.line = in.I32();
    const std::uint32_t count = in.Count(4);
    if (records.properties.size() + count > records.properties.capacity()) return std::nullopt;
    const std::size_t first = records.properties.size();
    for (std::uint32_t p = 0; p < count && in.ok(); ++p) {
      PropertyRecord property;
      property.name = in.Text();
      const std::uint32_t kind = in.U32();
      if (kind > static_cast<std::uint32_t>(kLastKind)) return std::nullopt;
      property.kind = static_cast<PropKind>(kind);
      property.line = in.I32();
      property.integer = in.I64();
      property.text = in.Text();
      const std::uint32_t numbers = in.Count(4);
      if (records.numbers.size() + numbers > records.numbers.capacity()) return std::nullopt;
      const std::size_t firstNumber = records.numbers.size();
      for (std::uint32_t n = 0; n < numbers; ++n) records.numbers.push_back(in.I32());
      property.numbers = std::span<const std::int32_t>(records.numbers.data() + firstNumber, numbers);
      const std::uint32_t styles = in.Count(4);
      if (records.styles.size() + styles > records.styles.capacity()) return std::nullopt;
      const std::size_t firstStyle = records.styles.size();
      for (std::uint32_t s = 0; s < styles; ++s) records.styles.push_back(in.Text());
      property.styles = std::span<const std::string_view>(records.styles.data() + firstStyle, styles);
      const std::uint32_t panels = in.Count(8);
      if (records.panels.size() + panels > records.panels.capacity()) return std::nullopt;
      const std::size_t firstPanel = records.panels.size();
      for (std::uint32_t s = 0; s < panels; ++s) {
        const std::string_view text = in.Text();
        records.panels.push_back({text, in.I32()});
      }
      property.panels = std::span<const StatusPanelRecord>(records.panels.data() + firstPanel, panels);
      records.properties.push_back(property);
    }
    object.properties = std::span<const PropertyRecord>(records.properties.data() + first, count);
    records.objects.push_back(object);
  }
  if (!in.ok() || !in.AtEnd()) return std::nullopt;
  return std::optional<CompiledRecords>(std::move(records));
}

}  // namespace vesk
