/*
 * Resolves system colours, looks colours up by name, and hands out a picture's file bytes,
 * unpacking packed ones on the first request.
 */
#include "platform/Graphics.h"

#include <map>

#include "platform/Packing.h"

namespace vesk {

TColor ColorToRGB(TColor color) {
  switch (color) {
    case clWindowText:
      return clBlack;
    case clWindow:
      return clWhite;
    case clBtnFace:
      return RGBColor(240, 240, 240);
    default:
      return color;
  }
}

bool ColorFromName(const std::string& name, TColor& color) {
  static const std::map<std::string, TColor> names{
      {"clBlack", clBlack},
      {"clMaroon", clMaroon},
      {"clGreen", clGreen},
      {"clOlive", clOlive},
      {"clNavy", clNavy},
      {"clPurple", clPurple},
      {"clTeal", clTeal},
      {"clGray", clGray},
      {"clSilver", clSilver},
      {"clRed", clRed},
      {"clLime", clLime},
      {"clYellow", clYellow},
      {"clBlue", clBlue},
      {"clFuchsia", clFuchsia},
      {"clAqua", clAqua},
      {"clWhite", clWhite},
      {"clMoneyGreen", clMoneyGreen},
      {"clSkyBlue", clSkyBlue},
      {"clCream", clCream},
      {"clMedGray", clMedGray},
      {"clWindowText", clWindowText},
      {"clWindow", clWindow},
      {"clBtnFace", clBtnFace},
  };
  auto it = names.find(name);
  // An unknown name leaves `color` as it was. A system name such as clWindow gives its reference,
  // which still needs ColorToRGB.
  if (it == names.end()) return false;
  color = it->second;
  return true;
}

const unsigned char* TPicture::Bytes() const {
  if (Data || !Packed) return Data;
  if (!unpacked_) {
    auto bytes = std::make_shared<std::vector<unsigned char>>(Size);
    // A failed unpack is kept as an empty vector, so it is not tried again and later calls return
    // null too. `unpacked_` is shared, so copies of the picture taken after this point reuse the
    // bytes.
    if (!UnpackBytes({Packed, PackedSize}, *bytes)) bytes->clear();
    unpacked_ = std::move(bytes);
  }
  return unpacked_->empty() ? nullptr : unpacked_->data();
}

}  // namespace vesk
