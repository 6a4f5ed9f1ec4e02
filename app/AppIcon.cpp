/*
 * Turns the embedded 32 and 64 pixel PNG files into a QIcon and puts it on a widget's native
 * window. GiveGameIcon asks GameIcon for the icon; GameIcon hands each file's bytes to ReadRgbaPng
 * and falls back on Qt's PNG reader when that gives nothing. ReadRgbaPng walks the chunks, checks
 * each one's checksum, joins the compressed data and inflates it once at the end, so a fault found
 * anywhere yields no picture rather than half of one.
 */
#include "app/AppIcon.h"

#include <QFile>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace vesk {
namespace {

std::uint32_t ReadBig32(const unsigned char* at) {
  return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | std::uint32_t(at[3]);
}

std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace

std::optional<QImage> ReadRgbaPng(const QByteArray& file) {
  const auto* data = reinterpret_cast<const unsigned char*>(file.constData());
  const std::size_t size = static_cast<std::size_t>(file.size());
  static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || std::memcmp(data, signature, 8) != 0) return std::nullopt;
  std::uint32_t width = 0, height = 0;
  QByteArray packed(4, '\0');  // qUncompress's length, filled in below
  bool header = false, end = false;
  for (std::size_t at = 8; !end;) {
    // A chunk takes at least 12 bytes: length, type and checksum. `at` never passes `size`, so the
    // subtraction cannot wrap, and a file that stops before IEND is refused here.
    if (size - at < 12) return std::nullopt;
    const std::uint32_t length = ReadBig32(data + at);
    if (length > size - at - 12) return std::nullopt;
    const unsigned char* type = data + at + 4;
    const unsigned char* body = type + 4;
    // The checksum covers the type and the body but not the length, hence the 4 added; it is
    // stored right after the body.
    if (Crc32(type, length + 4) != ReadBig32(body + length)) return std::nullopt;
    if (std::memcmp(type, "IHDR", 4) == 0) {
      // Width, height, 8 bits, RGBA (6), deflate, adaptive filters, no interlace.
      if (header || length != 13 || body[8] != 8 || body[9] != 6 || body[10] || body[11] || body[12])
        return std::nullopt;
      width = ReadBig32(body);
      height = ReadBig32(body + 4);
      // The bound also keeps the sizes below small: at most (1024 * 4 + 1) * 1024 = 4195328 bytes
      // unpacked.
      if (width == 0 || height == 0 || width > 1024 || height > 1024) return std::nullopt;
      header = true;
    } else if (!header) {
      return std::nullopt;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // The compressed stream may be cut across several IDAT chunks at any byte, so it is joined
      // before it is inflated.
      packed.append(reinterpret_cast<const char*>(body), length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      end = true;
    } else {
      return std::nullopt;  // a palette, a colour space, text: Qt knows what they mean
    }
    at += 12 + std::size_t(length);
  }
  if (packed.size() == 4) return std::nullopt;  // no pixels
  const std::size_t stride = std::size_t(width) * 4;
  const std::size_t unpacked = (stride + 1) * height;
  // qUncompress wants the unpacked size first, high byte first: 32 x 32 pixels make (128 + 1) * 32
  // = 4128 bytes, written 00 00 10 20.
  for (int i = 0; i < 4; ++i) packed[i] = static_cast<char>(unpacked >> (24 - 8 * i));
  const QByteArray rows = qUncompress(packed);
  // A failed qUncompress gives an empty array, which this comparison refuses too.
  if (static_cast<std::size_t>(rows.size()) != unpacked) return std::nullopt;
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
  if (image.isNull()) return std::nullopt;
  const auto* in = reinterpret_cast<const unsigned char*>(rows.constData());
  for (std::uint32_t y = 0; y < height; ++y, in += stride + 1) {
    if (in[0] != 0) return std::nullopt;  // a row filter other than none
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned char* pixel = in + 1 + x * 4;
      // Format_ARGB32 holds colours not multiplied by alpha, as PNG does, so the four bytes only
      // change places.
      out[x] = qRgba(pixel[0], pixel[1], pixel[2], pixel[3]);
    }
  }
  return image;
}

QIcon GameIcon() {
  // The same files as the installed hicolor theme's icons of those sizes,
  // kept out of the folder where Qt looks for icon themes.
  QIcon icon;
  for (const int size : {32, 64}) {
    QFile file(QStringLiteral(":/veskgame/hicolor/%1x%1/apps/io.github.veskgame.veskgame.png").arg(size));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    std::optional<QImage> image = ReadRgbaPng(bytes);
    if (!image) image = QImage::fromData(bytes, "PNG");
    if (!image->isNull()) icon.addPixmap(QPixmap::fromImage(*image));
  }
  return icon;
}

void GiveGameIcon(QWidget& window) {
  // Asking for the id makes Qt create the native window; until then windowHandle() may be null.
  window.winId();
  if (QWindow* handle = window.windowHandle()) handle->setIcon(GameIcon());
}

}  // namespace vesk
