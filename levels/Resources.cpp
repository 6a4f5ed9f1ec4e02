/*
 * Stores texts and pictures by name, and admits a picture only once its bitmap headers pass the
 * checks. Both ways of adding a picture go through ReadBitmapHeader, and nothing is stored when it
 * refuses. Pixel bytes are pointed at, not copied, so the caller's buffers must outlive the
 * Resources.
 */
#include "levels/Resources.h"

#include <cstdint>

#include "platform/Packing.h"

namespace vesk {
namespace {

std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

std::set<std::string> ObjectNames(std::span<const ObjectRecord> records) {
  std::set<std::string> names;
  for (const ObjectRecord& record : records) names.emplace(record.name);
  return names;
}

bool ReadBitmapHeader(const unsigned char* data, std::size_t size, TPicture& picture) {
  // Every field read below ends by byte 34, so 54 bytes, the two headers together, cover them all.
  if (size < 54 || data[0] != 'B' || data[1] != 'M') return false;
  const std::uint32_t headerSize = U32(data + 14);
  if (headerSize < 40) return false;
  const auto width = static_cast<std::int32_t>(U32(data + 18));
  const auto height = static_cast<std::int32_t>(U32(data + 22));
  const std::uint16_t bits = U16(data + 28);
  const std::uint32_t compression = U32(data + 30);
  const std::uint32_t offset = U32(data + 10);
  if (compression != 0 || width <= 0 || height == 0 || offset >= size) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  // Rows are padded to whole 4-byte units: width 5 at 24 bits is 120 bits, rounded up to 128, so
  // 16 bytes.
  const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
  // A negative height means rows stored top down; it is widened before the negation because -2^31
  // has no positive 32-bit counterpart.
  const std::uint64_t rows =
      height < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(height)) : static_cast<std::uint64_t>(height);
  if (offset + rowBytes * rows > size) return false;
  picture.Width = width;
  picture.Height = static_cast<std::int32_t>(rows);
  picture.BitsPerPixel = bits;
  picture.Data = data;
  picture.Size = size;
  return true;
}

const std::string* Resources::Text(const std::string& file) const {
  auto it = texts_.find(file);
  return it == texts_.end() ? nullptr : &it->second;
}

const TPicture* Resources::Picture(std::string_view id) const {
  auto it = pictures_.find(id);
  return it == pictures_.end() ? nullptr : &it->second;
}

void Resources::AddText(const std::string& file, std::string text) { texts_[file] = std::move(text); }

bool Resources::AddBitmap(const std::string& id, const unsigned char* data, std::size_t size) {
  TPicture picture;
  picture.Id = id;
  if (!ReadBitmapHeader(data, size, picture)) return false;
  pictures_[id] = picture;
  return true;
}

bool Resources::AddPackedBitmap(const std::string& id, std::span<const unsigned char> packed, std::size_t size) {
  // The file and information headers; the header reads nothing beyond them.
  constexpr std::size_t kHeaders = 54;
  if (size < kHeaders) return false;
  unsigned char headers[kHeaders];
  if (!UnpackStart(packed, headers)) return false;
  TPicture picture;
  picture.Id = id;
  // `size` is the whole unpacked size, so the check that the pixels fit works though only the
  // headers are here.
  if (!ReadBitmapHeader(headers, size, picture)) return false;
  // ReadBitmapHeader left Data pointing at the local `headers`, which is gone after the return.
  picture.Data = nullptr;
  picture.Packed = packed.data();
  picture.PackedSize = packed.size();
  pictures_[id] = picture;
  return true;
}

void Resources::SetRecords(Description description) {
  // The records are viewed only after the move, in the shared object, so copies of this Resources
  // keep them alive too.
  description_ = std::make_shared<const Description>(std::move(description));
  records_ = description_->objects;
}

}  // namespace vesk
