// Colours, brushes, pens, fonts and pictures as the scene describes them.
// Nothing here draws: the backends read these values to draw the scene.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesk {

// A colour value as the platform stores it: 0x00BBGGRR.
using TColor = std::int32_t;

constexpr TColor RGBColor(int r, int g, int b) { return r | (g << 8) | (b << 16); }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
// System colours are stored as references (high byte set) and resolved when drawn.
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);

// Resolves a system colour to its RGB value; other colours pass unchanged.
TColor ColorToRGB(TColor color);
// Colour names as the level description writes them.
bool ColorFromName(const std::string& name, TColor& color);

enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum class TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
enum class TAlign { alNone, alTop, alClient };
enum class TCursor { crDefault, crHandPoint };

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TPen {
  TColor Color = clBlack;
  TPenStyle Style = TPenStyle::psSolid;
  std::int32_t Width = 1;
};

struct TFont {
  std::string Name = "MS Sans Serif";
  std::int32_t Height = 11;  // character height in pixels
  bool Bold = false;
  TColor Color = clWindowText;
  bool operator==(const TFont&) const = default;
};

// An uncompressed bitmap of the description, kept as its file bytes; the
// backends decode it for drawing, the model needs only its size. A picture
// that came packed (platform/Packing.h) is unpacked when it is first drawn.
struct TPicture {
  std::string Id;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t BitsPerPixel = 0;
  const unsigned char* Data = nullptr;    // the file's bytes, or null when they came packed
  std::size_t Size = 0;                   // of the file
  const unsigned char* Packed = nullptr;  // the file packed, when Data is null
  std::size_t PackedSize = 0;

  // The file's bytes: Data, or Packed unpacked once (null if they do not unpack).
  const unsigned char* Bytes() const;

 private:
  mutable std::shared_ptr<const std::vector<unsigned char>> unpacked_;
};

}  // namespace vesk
