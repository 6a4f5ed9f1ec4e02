/*
 * Paints a form onto the page's canvas, redrawing only the areas that changed. Refresh has the
 * kept frame compare the form's controls with what was last drawn and gathers the differences as
 * pending rectangles. Paint then runs the frame's entries through WebPainter within each pending
 * rectangle and returns the area it covered. WebPainter turns each control into calls on the page
 * bridge, taking fonts, label layouts and picture ids from caches that fill on first use. The same
 * kept frame supplies the rectangles for the lists of visible controls.
 */
#include "platform/web/WebScene.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>

#include "frontend/Bitmap.h"
#include "platform/Graphics.h"
#include "platform/web/Bridge.h"

namespace vesk {

namespace {

std::int32_t Rgb(TColor color) { return ColorToRGB(color) & 0xFFFFFF; }

// The platform's 3-D colours for bevels and frames.
constexpr std::int32_t kHighlight = 0xFFFFFF;
constexpr std::int32_t kShadow = 0x808080;
constexpr std::int32_t kFrame = 0x000000;

// ---- Fonts ---------------------------------------------------------------------
//
// The same faces the window draws with, served by the page from the Debian
// fonts (web/make_fonts.py): MS Sans Serif's 11-pixel regular strike, its
// scalable stand-in for other sizes and bold, Tahoma, and Impact's bold
// condensed stand-in. Lines are laid out at the pitch the window gives the
// named face at that size.

std::string Css(bool bold, int pixels, const char* family) {
  // Builds the font string the canvas takes, for example bold 16px 'Vesk Sans'. The family is
  // quoted because the names contain spaces.
  return std::string(bold ? "bold " : "") + std::to_string(pixels) + "px '" + family + "'";
}

}  // namespace

// ChooseFace fills the base part of the result, assigned through the base reference so that css
// stays untouched. The switch then adds only the css string for the chosen face.
WebFont ResolveWebFont(const TFont& font) {
  WebFont result;
  static_cast<frontend::FaceChoice&>(result) = frontend::ChooseFace(font, true);
  switch (result.face) {
    case frontend::Face::SansStrike:
      // Passes false for bold whatever the font asks, because this face exists as a regular strike
      // only.
      result.css = Css(false, result.pixels, "Vesk MS Sans Serif");
      break;
    case frontend::Face::Tahoma:
      result.css = Css(result.bold, result.pixels, "Vesk Tahoma");
      break;
    case frontend::Face::Impact:
      // Impact is a heavy condensed face; its stand-in needs the weight.
      result.css = Css(true, result.pixels, "Vesk Sans Narrow");
      break;
    case frontend::Face::Sans:
    case frontend::Face::Named:
      result.css = Css(result.bold, result.pixels, "Vesk Sans");
      break;
  }
  return result;
}

namespace {

// Resolves each name, height and bold combination once. Entries are never removed and a std::map
// does not move its nodes, so the returned reference stays valid and callers may keep it. Colour
// is not part of the key, so it must be read from the TFont when drawing; any further font
// property that affects ResolveWebFont has to join the key.
const WebFont& CachedFont(const TFont& font) {
  static std::map<std::tuple<std::string, int, bool>, WebFont> cache;
  const auto key = std::make_tuple(font.Name, font.Height, font.Bold);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, ResolveWebFont(font)).first;
  return it->second;
}

// The canvas measures in fractions of a pixel while the layout counts whole ones, so widths are
// rounded to the nearest: 12.4 gives 12 and 12.5 gives 13.
int Advance(const WebFont& font, const std::string& text) {
  return static_cast<int>(std::lround(page::MeasureText(font.css, text)));
}

// Text runs as the canvas draws them in one face.
class CanvasMeasure final : public frontend::ITextMeasure {
 public:
  // Keeps only a reference, so the font must outlive this object; entries of CachedFont do.
  explicit CanvasMeasure(const WebFont& font) : font_(font) {}
  int Advance(const std::string& text) const override { return vesk::Advance(font_, text); }

 private:
  const WebFont& font_;
};

using frontend::BorderWidth;

bool IsHatch(TBrushStyle style) { return style != TBrushStyle::bsSolid && style != TBrushStyle::bsClear; }

}  // namespace

// ---- Pictures ------------------------------------------------------------------

// Pixels are kept as words whose bytes in memory are red, green, blue and
// alpha, as the canvas takes them.
static_assert(std::endian::native == std::endian::little);

// Returns false for a bitmap that is not of the plain kind, is over 4096 pixels on either side, or
// whose rows cannot be read. Width and height are written only on success, but rgba may already
// have been resized and partly filled, so a caller must ignore it after a failure.
bool DecodeBitmap(const TPicture& picture, std::vector<std::uint32_t>& rgba, int& width, int& height) {
  const unsigned char* data = picture.Bytes();
  frontend::BitmapShape shape;
  if (frontend::ReadBitmapShape(data, picture.Size, shape) != frontend::BitmapKind::Plain) return false;
  // Checked before the buffer is allocated, which caps it at 4096 x 4096 x 4 bytes, or 64 MiB.
  if (shape.width > 4096 || shape.height > 4096) return false;
  const std::size_t w = std::size_t(shape.width);
  rgba.assign(w * std::size_t(shape.height), 0);
  // The first function gives the start of row y in the buffer, the second packs one opaque pixel.
  // Red 0x12, green 0x34 and blue 0x56 become 0xFF563412, which lies in memory as 12 34 56 FF.
  const bool read = frontend::DecodeBitmapRows<std::uint32_t>(
      data, shape, [&rgba, w](int y) { return rgba.data() + std::size_t(y) * w; },
      [](std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 8 | b << 16 | 0xFF000000u; });
  if (!read) return false;
  width = shape.width;
  height = shape.height;
  return true;
}

// The page holds a picture's opaque and transparent forms as separate images, so the flag is part
// of the key. A picture is decoded once for each form; new pixels under an unchanged Id would not
// be noticed.
int WebScene::PictureId(const TPicture& picture, bool transparent) {
  const auto key = std::make_pair(picture.Id, transparent);
  if (auto it = pictures_.find(key); it != pictures_.end()) return it->second;
  std::vector<std::uint32_t> rgba;
  int width = 0, height = 0;
  int id = -1;
  if (DecodeBitmap(picture, rgba, width, height)) {
    if (transparent) {
      // The bottom-left pixel's colour shows what lies below.
      const std::uint32_t colour = rgba[std::size_t(height - 1) * std::size_t(width)] & 0xFFFFFFu;
      // Every pixel of that colour is cleared, wherever it lies. The value written has no alpha
      // byte, so with a bottom-left pixel of 0xFF00FF00 each match becomes 0x0000FF00, fully
      // transparent.
      for (std::uint32_t& pixel : rgba)
        if ((pixel & 0xFFFFFFu) == colour) pixel = colour;
    }
    id = nextPicture_++;
    page::DefineImage(id, reinterpret_cast<const std::uint8_t*>(rgba.data()), width, height);
  }
  // A failed decode is stored too, as -1, so a bad picture is not decoded again at each paint.
  // PaintImage skips negative ids.
  pictures_.emplace(key, id);
  return id;
}

// ---- Labels --------------------------------------------------------------------

const WebScene::LabelLayout& WebScene::Layout(const TLabel& label) {
  // Creates an empty entry the first time a label is seen. The lines and the stretch are kept
  // until the label no longer matches the key taken with them.
  LabelLayout& layout = layouts_[&label];
  const WebFont& resolved = CachedFont(label.Font());
  if (layout.lines.empty() || !layout.key.Matches(label)) {
    layout.key.Take(label);
    const CanvasMeasure measure(resolved);
    layout.lines =
        frontend::LayoutLines(frontend::DisplayText(label.Caption()), measure, label.Width(), label.WordWrap());
    // The stretch comes as a percentage, so 90 gives a horizontal scale of 0.9. A face that is not
    // scalable is drawn at its natural width.
    layout.scaleX = resolved.scalable ? frontend::FittingStretch(label, layout.lines, measure) / 100.0 : 1.0;
  }
  // Worked out on every call, outside the cached part, from the current number of lines.
  layout.height = frontend::LabelHeight(label, layout.lines.size(), resolved.LineHeight());
  return layout;
}

// ---- The painter ---------------------------------------------------------------

// Draws a form's controls within one clip rectangle of the canvas, each
// control clipped to its own rectangle and to its parents'.
class WebPainter {
 public:
  explicit WebPainter(WebScene& scene) : scene_(scene) {}

  // Draws one control of the frame's list within `clip`; its children are
  // entries of their own, after it.
  void PaintEntry(const frontend::KeptFrame::Entry& entry, const WebRect& clip, const TFont& formFont) {
    // The look decides which type the control is cast to, without a runtime check, so an entry's
    // look must agree with its control's class. Each painter gets the control's full rectangle for
    // its geometry and the clip separately, so a partly hidden control keeps its layout.
    const TControl& control = *entry.control;
    switch (entry.look) {
      case ControlLook::Form:
        Fill(entry.full, Rgb(static_cast<const TForm&>(control).Color()), clip);
        break;
      case ControlLook::Shape:
        PaintShape(static_cast<const TShape&>(control), entry.full, clip);
        break;
      case ControlLook::Image:
        PaintImage(static_cast<const TImage&>(control), entry.full, clip);
        break;
      case ControlLook::Label:
        PaintLabel(static_cast<const TLabel&>(control), entry.full, clip, entry.parentColor);
        break;
      case ControlLook::StatusBar:
        PaintStatusBar(static_cast<const TStatusBar&>(control), entry.full, clip, formFont);
        break;
      case ControlLook::ListBox:
        PaintListBox(static_cast<const TListBox&>(control), entry.full, clip);
        break;
      case ControlLook::Panel:
        PaintPanel(static_cast<const TPanel&>(control), entry.full, clip);
        break;
      // These draw nothing themselves.
      case ControlLook::Windowed:
      case ControlLook::Nothing:
        break;
    }
  }

 private:
  static page::Clip ToClip(const WebRect& rect) { return {rect.x, rect.y, rect.w, rect.h}; }

  // Cuts the rectangle down here, so the page needs no clip for plain fills; figures, pictures and
  // text pass theirs along through ToClip.
  static void Fill(const WebRect& rect, std::int32_t rgb, const WebRect& clip) {
    const WebRect visible = rect.Intersected(clip);
    if (!visible.Empty()) page::FillRect(visible.x, visible.y, visible.w, visible.h, rgb);
  }

  // Top and left in `topLeft`, bottom and right in `bottomRight`.
  static void Bevel(const WebRect& rect, std::int32_t topLeft, std::int32_t bottomRight, const WebRect& clip) {
    // Without this test a rectangle of no height but some width would still get one-pixel lines.
    // The bottom and right edges are drawn last, so the top-right and bottom-left corners take the
    // bottomRight colour.
    if (rect.Empty()) return;
    Fill({rect.x, rect.y, rect.w, 1}, topLeft, clip);
    Fill({rect.x, rect.y, 1, rect.h}, topLeft, clip);
    Fill({rect.x, rect.y + rect.h - 1, rect.w, 1}, bottomRight, clip);
    Fill({rect.x + rect.w - 1, rect.y, 1, rect.h}, bottomRight, clip);
  }

  void PaintPanel(const TPanel& panel, WebRect rect, const WebRect& clip) {
    Fill(rect, Rgb(panel.Color()), clip);
    if (panel.BorderStyle() == TBorderStyle::bsSingle) {
      Bevel(rect, kFrame, kFrame, clip);
      // The bevel goes inside the border: a 100 x 40 panel has its bevel drawn around the 98 x 38
      // pixels left.
      rect = {rect.x + 1, rect.y + 1, rect.w - 2, rect.h - 2};
    }
    if (panel.BevelOuter() == TBevelCut::bvRaised) Bevel(rect, kHighlight, kShadow, clip);
    if (panel.BevelOuter() == TBevelCut::bvLowered) Bevel(rect, kShadow, kHighlight, clip);
  }

  void PaintShape(const TShape& shape, const WebRect& rect, const WebRect& clip) {
    int width = rect.w, height = rect.h, x = rect.x, y = rect.y;
    const int smaller = std::min(width, height);
    if (shape.Shape() == TShapeType::stSquare || shape.Shape() == TShapeType::stRoundSquare ||
        shape.Shape() == TShapeType::stCircle) {
      // Centres the largest square that fits. In a 51 x 30 control the side is 30 and x moves by
      // 21 / 2 = 10, so the odd pixel is left over on the right.
      x += (width - smaller) / 2;
      y += (height - smaller) / 2;
      width = height = smaller;
    }
    const WebRect figure{x, y, width, height};
    if (figure.Empty()) return;
    const bool hasPen = shape.Pen().Style != TPenStyle::psClear && shape.Pen().Width > 0;
    const int penWidth = hasPen ? shape.Pen().Width : 0;
    const std::int32_t penColor = Rgb(shape.Pen().Color);
    const std::int32_t brushColor = Rgb(shape.Brush().Color);

    if (shape.Shape() == TShapeType::stRectangle || shape.Shape() == TShapeType::stSquare) {
      // Solid and hatched brushes are handled here; a clear brush matches neither branch and
      // leaves what lies below showing.
      if (shape.Brush().Style == TBrushStyle::bsSolid) {
        Fill(figure, brushColor, clip);
      } else if (IsHatch(shape.Brush().Style)) {
        const WebRect visible = figure.Intersected(clip);
        if (!visible.Empty())
          page::HatchRect(visible.x, visible.y, visible.w, visible.h, static_cast<int>(shape.Brush().Style),
                          brushColor);
      }
      if (!hasPen) return;
      // Dash and dot patterns apply only to a one-pixel pen; a wider pen is drawn solid whatever
      // its style.
      if (shape.Pen().Style == TPenStyle::psSolid || penWidth > 1) {
        // The pen lies inside the figure: W x H pixels in all.
        const int t = std::min({penWidth, (width + 1) / 2, (height + 1) / 2});
        // The thickness is capped at half the figure, rounded up, so a thick pen fills it without
        // spilling out. For a 20 x 5 figure and a pen of 10 it is 3: the top strip takes rows 0 to
        // 2 and the bottom one rows 2 to 4.
        Fill({x, y, width, t}, penColor, clip);
        Fill({x, y + height - t, width, t}, penColor, clip);
        Fill({x, y, t, height}, penColor, clip);
        Fill({x + width - t, y, t, height}, penColor, clip);
      } else {
        DashedFrame(figure, shape.Pen().Style, penColor, clip);
      }
      return;
    }
    // Rounded and elliptic figures: the outline's centre runs half a pen
    // width inside the figure, so the pen stays within it.
    const double half = penWidth / 2.0;
    // Rounded corners get an eighth of the shorter side, so 80 x 40 gives a radius of 5. The
    // figures left over, ellipse and circle, pass -1 because they have no corner radius.
    const double radius = shape.Shape() == TShapeType::stRoundRect || shape.Shape() == TShapeType::stRoundSquare
                              ? std::min(width, height) / 8.0
                              : -1.0;
    // With a pen of 3, a 20 x 20 figure is passed as 17 x 17 starting 1.5 pixels in, so the
    // stroke's outer edge falls exactly on the figure's.
    page::DrawFigure(x + half, y + half, width - 2 * half, height - 2 * half, radius, penWidth,
                     static_cast<int>(shape.Pen().Style), penColor, static_cast<int>(shape.Brush().Style), brushColor,
                     ToClip(clip));
  }

  // A one-pixel pen of dashes or dots around the figure, pixel by pixel
  // clockwise from the top left, the pattern running on round the corners.
  static void DashedFrame(const WebRect& figure, TPenStyle style, std::int32_t color, const WebRect& clip) {
    // Run lengths in pixels, alternately drawn and skipped and starting with a drawn one. The
    // number of runs must stay even, or the alternation would break where the pattern repeats.
    std::vector<int> pattern;
    switch (style) {
      case TPenStyle::psDash:
        pattern = {4, 2};
        break;
      case TPenStyle::psDot:
        pattern = {1, 2};
        break;
      case TPenStyle::psDashDot:
        pattern = {4, 2, 1, 2};
        break;
      default:
        pattern = {4, 2, 1, 2, 1, 2};
        break;
    }
    int period = 0;
    for (int part : pattern) period += part;
    std::int64_t step = 0;
    const auto plot = [&](int px, int py) {
      // Finds the run this step falls in by taking off whole runs, flipping on and off each time.
      // With 4, 2, 1, 2 the period is 9, so step 15 is at 6; less 4 and 2 that leaves 0, inside
      // the third run, which is drawn.
      int at = static_cast<int>(step++ % period);
      bool on = true;
      for (int part : pattern) {
        if (at < part) break;
        at -= part;
        on = !on;
      }
      if (on) Fill({px, py, 1, 1}, color, clip);
    };
    // Each side stops one pixel short of its far corner and the next side starts there, so no
    // corner takes two steps of the pattern. A 5 x 4 figure takes 4 + 3 + 4 + 3 = 14 steps.
    const int right = figure.x + figure.w - 1, bottom = figure.y + figure.h - 1;
    for (int px = figure.x; px < right; ++px) plot(px, figure.y);
    for (int py = figure.y; py < bottom; ++py) plot(right, py);
    for (int px = right; px > figure.x; --px) plot(px, bottom);
    for (int py = bottom; py > figure.y; --py) plot(figure.x, py);
  }

  void PaintImage(const TImage& image, const WebRect& rect, const WebRect& clip) {
    const TPicture* picture = image.Picture();
    if (!picture) return;
    const int id = scene_.PictureId(*picture, image.Transparent());
    if (id < 0) return;
    // Stretch takes precedence over Center and fills the control's rectangle without keeping the
    // picture's proportions.
    if (image.Stretch()) {
      page::DrawImage(id, rect.x, rect.y, rect.w, rect.h, ToClip(clip));
    } else if (image.Center()) {
      // A picture larger than the control gets a negative offset and is cropped on both sides: 100
      // pixels wide in a control of 60 starts 20 to the left.
      page::DrawImage(id, rect.x + (rect.w - picture->Width) / 2, rect.y + (rect.h - picture->Height) / 2,
                      picture->Width, picture->Height, ToClip(clip));
    } else {
      page::DrawImage(id, rect.x, rect.y, picture->Width, picture->Height, ToClip(clip));
    }
  }

  void PaintLabel(const TLabel& label, const WebRect& rect, const WebRect& clip, TColor parentColor) {
    // An opaque label is backed by its parent's colour, which the frame entry carries.
    if (!label.Transparent()) Fill(rect, Rgb(parentColor), clip);
    const WebFont& font = CachedFont(label.Font());
    const WebScene::LabelLayout& layout = scene_.Layout(label);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
      // An empty line draws nothing but still counts in i, so the lines after it keep their place.
      if (layout.lines[i].empty()) continue;
      const int baseline = rect.y + static_cast<int>(i) * font.LineHeight() + font.ascent;
      page::DrawText(font.css, rect.x, baseline, layout.lines[i], Rgb(label.Font().Color), layout.scaleX, ToClip(clip));
    }
  }

  void PaintStatusBar(const TStatusBar& bar, const WebRect& rect, const WebRect& clip, const TFont& font) {
    Fill(rect, Rgb(bar.Color()), clip);
    const WebFont& resolved = CachedFont(font);
    int left = 0;
    // Cells run from left to right until the bar is full. In a bar of 300 with panels of 100, 80
    // and a last one, they span 0 to 100, 100 to 180 and 180 to 300.
    for (int i = 0; i < bar.PanelCount() && left < rect.w; ++i) {
      // The last panel takes the rest of the bar.
      const int right = i + 1 == bar.PanelCount() ? rect.w : std::min(rect.w, left + bar.PanelWidth(i));
      // Leaves two pixels free above each cell and to its right, which separates neighbouring
      // bevels.
      const WebRect cell{rect.x + left, rect.y + 2, right - left - 2, rect.h - 2};
      if (cell.w > 0) {
        Bevel(cell, kShadow, kHighlight, clip);
        const WebRect inside{cell.x + 2, cell.y + 1, cell.w - 3, cell.h - 2};
        // Text is held inside its own bevel, so a long one is cut off instead of running into the
        // next panel.
        const WebRect textClip = inside.Intersected(clip);
        const std::string& text = bar.PanelText(i);
        if (!textClip.Empty() && !text.empty()) {
          const int baseline = frontend::CentredBaseline(inside.y, inside.h, resolved);
          page::DrawText(resolved.css, inside.x, baseline, text, Rgb(font.Color), 1.0, ToClip(textClip));
        }
      }
      left = right;
    }
  }

  // The bevel and the border are nested frames, each shrinking rect before the next is drawn. With
  // both, a list 100 wide narrows to 98 and then 94, and the items get what remains.
  void PaintListBox(const TListBox& list, WebRect rect, const WebRect& clip) {
    Fill(rect, Rgb(list.Color()), clip);
    if (list.BevelKind() != TBevelKind::bkNone && list.BevelOuter() != TBevelCut::bvNone) {
      if (list.BevelKind() == TBevelKind::bkFlat)
        Bevel(rect, kShadow, kShadow, clip);
      else if (list.BevelOuter() == TBevelCut::bvRaised)
        Bevel(rect, kHighlight, kShadow, clip);
      else
        Bevel(rect, kShadow, kHighlight, clip);
      rect = {rect.x + 1, rect.y + 1, rect.w - 2, rect.h - 2};
    }
    if (list.BorderStyle() == TBorderStyle::bsSingle) {
      Bevel(rect, kShadow, kHighlight, clip);
      Bevel({rect.x + 1, rect.y + 1, rect.w - 2, rect.h - 2}, kFrame, Rgb(clBtnFace), clip);
      rect = {rect.x + 2, rect.y + 2, rect.w - 4, rect.h - 4};
    }
    const WebRect textClip = rect.Intersected(clip);
    if (textClip.Empty()) return;
    const WebFont& font = CachedFont(list.Font());
    // A disabled list still shows its lines in the normal text colour.
    const int rowHeight = std::max(1, list.ItemHeight());
    int top = rect.y;
    for (const std::string& item : list.Items()) {
      // Items start at the top and drawing ends at the first row that begins below the list. A row
      // that only partly fits is still drawn and cut by textClip. The row height is at least 1,
      // since a height of 0 would never move top on to this limit.
      if (top >= rect.y + rect.h) break;
      const int baseline = frontend::CentredBaseline(top, rowHeight, font);
      if (!item.empty())
        page::DrawText(font.css, rect.x + 2, baseline, item, Rgb(list.Font().Color), 1.0, ToClip(textClip));
      top += rowHeight;
    }
  }

  WebScene& scene_;
};

// ---- Frames --------------------------------------------------------------------

void WebScene::Refresh() {
  const WebRect client{0, 0, form_->ClientWidth(), form_->ClientHeight()};
  // The first entry is the form's, so a differing rectangle means the client area changed size.
  // Nothing kept yet also calls for a full repaint, and is tested first because front() needs an
  // entry.
  const bool whole = kept_.Empty() || kept_.Entries().front().rect != client;
  changed_.clear();
  kept_.Update(*form_, whole, changed_);
  if (whole) {
    // Replaces the earlier rectangles, since the whole client area contains them.
    pending_.assign(1, client);
  } else {
    frontend::MergeOverlaps(changed_);
    // Adds to what earlier refreshes left unpainted, so calling Refresh several times before one
    // Paint loses no change.
    pending_.insert(pending_.end(), changed_.begin(), changed_.end());
    if (pending_.size() > 1) frontend::MergeOverlaps(pending_);
  }
  // Tells Paint that the frame is already up to date, so it does not compare the form a second
  // time.
  fresh_ = true;
}

// Looks for changes itself unless Refresh has run since the last Paint. Returns the bounds of all
// it painted, which are empty if nothing was pending.
WebRect WebScene::Paint() {
  if (!fresh_) Refresh();
  fresh_ = false;
  const WebRect client{0, 0, form_->ClientWidth(), form_->ClientHeight()};
  WebRect all;
  WebPainter painter(*this);
  for (const WebRect& rect : pending_) {
    const WebRect area = rect.Intersected(client);
    if (area.Empty()) continue;
    // A form or panel paints every pixel of what it shows: under the last
    // one that shows all of the area, nothing drawn before it is seen.
    const std::vector<frontend::KeptFrame::Entry>& entries = kept_.Entries();
    // Searches from the topmost entry down for a form or panel that covers the area, and drawing
    // starts with that one. If none covers it, first reaches 0 and every entry is considered.
    std::size_t first = entries.size();
    while (first > 0) {
      const frontend::KeptFrame::Entry& entry = entries[--first];
      if ((entry.look == ControlLook::Form || entry.look == ControlLook::Panel) && entry.rect.Intersected(area) == area)
        break;
    }
    for (std::size_t i = first; i < entries.size(); ++i) {
      const frontend::KeptFrame::Entry& entry = entries[i];
      const WebRect clip = entry.rect.Intersected(area);
      if (!clip.Empty()) painter.PaintEntry(entry, clip, form_->Font());
    }
    all = all.United(area);
  }
  pending_.clear();
  return all;
}

// Lists the wanted controls with their names and the visible part of their rectangles in client
// coordinates. It goes down only into panels that are not wanted themselves, so the children of a
// wanted panel are not listed.
std::vector<WebScene::LabelText> WebScene::Visible(bool (*wanted)(const TControl&)) {
  std::vector<LabelText> found;
  const auto walk = [&](const auto& self, const TWinControl& parent, int originX, int originY,
                        const WebRect& clip) -> void {
    const auto controls = parent.ControlList();
    // Wholly under a panel drawn after it, a control is never seen.
    const auto covered = [&](std::size_t index, const WebRect& rect) {
      // Later siblings are drawn over earlier ones. A single panel must contain the whole
      // rectangle to hide it; two that cover half each do not count.
      for (std::size_t later = index + 1; later < controls.size(); ++later) {
        const TControl& above = *controls[later];
        if (!above.Visible() || above.Destroyed() || above.Kind() != TClassKind::Panel) continue;
        const WebRect cover = kept_.PaintRect(above).Translated(originX, originY);
        if (cover.Intersected(rect) == rect) return true;
      }
      return false;
    };
    for (std::size_t index = 0; index < controls.size(); ++index) {
      const TControl* child = controls[index];
      if (!child->Visible() || child->Destroyed()) continue;
      const WebRect rect = kept_.PaintRect(*child).Translated(originX, originY);
      if (wanted(*child)) {
        const WebRect visible = rect.Intersected(clip);
        if (!visible.Empty() && !covered(index, visible)) found.push_back({child->Name(), visible});
      } else if (LookOf(*child) == ControlLook::Panel) {
        const auto* panel = static_cast<const TPanel*>(child);
        // Children are placed from inside the panel's border: with a panel at x 10 and a border of
        // 2, their origin is 12. The clip shrinks to the same inner area, so parts reaching past
        // it are not reported.
        const int border = BorderWidth(*panel);
        const WebRect inside{rect.x + border, rect.y + border, rect.w - 2 * border, rect.h - 2 * border};
        self(self, *panel, inside.x, inside.y, clip.Intersected(inside));
      }
    }
  };
  walk(walk, *form_, 0, 0, {0, 0, form_->ClientWidth(), form_->ClientHeight()});
  return found;
}

std::vector<WebScene::LabelText> WebScene::LabelTexts() {
  // Visible takes a plain function pointer, so this test must not capture anything. List boxes
  // count as text as well as labels.
  return Visible([](const TControl& control) {
    const ControlLook look = LookOf(control);
    return look == ControlLook::Label || look == ControlLook::ListBox;
  });
}

std::vector<WebScene::LabelText> WebScene::RoundFigures() {
  return Visible([](const TControl& control) {
    if (LookOf(control) != ControlLook::Shape) return false;
    const auto& shape = static_cast<const TShape&>(control);
    // Whatever is not a plain rectangle or square counts as round, rounded rectangles included.
    return shape.Shape() != TShapeType::stRectangle && shape.Shape() != TShapeType::stSquare;
  });
}

// ---- Hit tests -----------------------------------------------------------------

const TControl* WebScene::ControlAt(int x, int y) { return frontend::ControlAt(*form_, x, y, heights_); }

// Uses the same heights_ as ControlAt, so both hit tests work from one shared state.
TLabel* WebScene::ClickableLabelAt(int x, int y) { return frontend::ClickableLabelAt(*form_, x, y, heights_); }

}  // namespace vesk
