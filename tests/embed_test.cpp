// tools/embed --apart: the table points into a zeroed space that, filled
// from the file written beside it, holds every file as the arrays would.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "levels/Embedded.h"

namespace vesk {
// A const at namespace scope is local to its file unless declared extern, so the keyword is what
// ties these names to the table defined elsewhere.
extern const EmbeddedFile ApartFiles[];
extern const std::size_t ApartFilesCount;
extern const EmbeddedSpace ApartFilesApart;
}  // namespace vesk

namespace {

// Binary mode keeps line ends from being translated, which would change the sizes. A file that
// won't open is recorded as a failure and comes back empty; ASSERT cannot be used in a function
// that returns a value.
std::vector<unsigned char> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbedApart, TheFileFillsTheTable) {
  using vesk::ApartFiles;
  const vesk::EmbeddedSpace& space = vesk::ApartFilesApart;
  const std::vector<unsigned char> bytes = Read(EMBED_APART_BYTES);
  ASSERT_EQ(bytes.size(), space.size);
  for (std::size_t i = 0; i < space.size; ++i) ASSERT_EQ(space.data[i], 0) << "not zero before it is filled";
  // The size check above keeps this copy within the space. It must come before the loop below,
  // whose table entries point into these bytes.
  std::memcpy(space.data, bytes.data(), bytes.size());

  // The order is that of the table, since entry i is compared with source i.
  const std::vector<std::string> sources = {VESK_SOURCE_DIR "/levels/pictures/PicAttackPlus.bmp",
                                            VESK_SOURCE_DIR "/levels/Form1.yaml",
                                            VESK_SOURCE_DIR "/levels/pictures/PicHero.bmp"};
  ASSERT_EQ(vesk::ApartFilesCount, sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::vector<unsigned char> file = Read(sources[i]);
    EXPECT_EQ(ApartFiles[i].name, sources[i].substr(sources[i].find_last_of('/') + 1));
    ASSERT_EQ(ApartFiles[i].size, file.size()) << sources[i];
    EXPECT_EQ(std::vector<unsigned char>(ApartFiles[i].data, ApartFiles[i].data + ApartFiles[i].size), file);
    // The closing zero lies just behind the counted bytes, so size does not include it.
    EXPECT_EQ(ApartFiles[i].data[ApartFiles[i].size], 0) << "each file ends in a zero, as the arrays do";
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ApartFiles[i].data) % 4, 0u) << sources[i];
    EXPECT_LE(ApartFiles[i].data + ApartFiles[i].size, space.data + space.size);
  }
}

}  // namespace
