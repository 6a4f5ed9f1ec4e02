// The description's files and pictures, by name. The game's own come from
// the binary (embedded at build time); tests give their own texts.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "levels/Description.h"
#include "platform/Graphics.h"

namespace vesk {

class Resources {
 public:
  // The text of a description file ("Form1.yaml"), or null.
  const std::string* Text(const std::string& file) const;
  // A picture by id ("PicHero"), or null.
  const TPicture* Picture(std::string_view id) const;

  void AddText(const std::string& file, std::string text);
  // Reads the size and depth from the bitmap's headers; false when the
  // bytes are no uncompressed device-independent bitmap.
  bool AddBitmap(const std::string& id, const unsigned char* data, std::size_t size);
  // The same for a bitmap file of `size` bytes packed into `packed`
  // (platform/Packing.h): only its headers are unpacked now.
  bool AddPackedBitmap(const std::string& id, std::span<const unsigned char> packed, std::size_t size);
  std::size_t PictureCount() const { return pictures_.size(); }

  // The description as records, ready for the window to apply: compiled
  // into the program for the embedded resources, or read from the texts.
  std::span<const ObjectRecord> Records() const { return records_; }
  void SetRecords(std::span<const ObjectRecord> records) { records_ = records; }
  void SetRecords(Description description);

  // The pictures and the compiled description built into the program (no
  // text: see levels/DescriptionFiles.h for that).
  static const Resources& Embedded();

 private:
  std::map<std::string, std::string> texts_;
  std::map<std::string, TPicture, std::less<>> pictures_;  // found by a view, without a copy of the id
  std::span<const ObjectRecord> records_;
  std::shared_ptr<const Description> description_;  // what records_ views, when read from text
};

// The name of every object the records make, the window's among them.
std::set<std::string> ObjectNames(std::span<const ObjectRecord> records);

// Parses the headers of a bitmap file; false when it is not an uncompressed
// device-independent bitmap of 1, 4, 8, 16, 24 or 32 bits per pixel.
bool ReadBitmapHeader(const unsigned char* data, std::size_t size, TPicture& picture);

}  // namespace vesk
