#include "platform/qt/SceneWidget.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "frontend/Bitmap.h"
#include "platform/ControlLook.h"
#include "platform/Graphics.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/SceneAccessible.h"

namespace vesk {
namespace {

// The description's pictures are read here straight into 32-bit pixels,
// since finding Qt's image-format plugins costs more than reading every
// picture. Another kind of bitmap is left to Qt's reader (nothing); one
// whose bytes do not hold what its header says is no picture (a null image).
std::optional<QImage> ReadBitmap(const unsigned char* data, std::size_t size) {
  frontend::BitmapShape shape;
  switch (frontend::ReadBitmapShape(data, size, shape)) {
    case frontend::BitmapKind::Other:
      return std::nullopt;
    case frontend::BitmapKind::Broken:
      return QImage();
    case frontend::BitmapKind::Plain:
      break;
  }
  QImage image(shape.width, shape.height, QImage::Format_RGB32);
  if (image.isNull()) return QImage();
  const bool read = frontend::DecodeBitmapRows<QRgb>(
      data, shape, [&image](int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)); },
      [](int r, int g, int b) { return qRgb(r, g, b); });
  if (!read) return QImage();
  return image;
}

// An opaque pixel of a colour as ColorToRGB gives it (red in the low byte).
inline QRgb PixelOf(TColor rgb) { return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

QColor ToQColor(TColor color) { return QColor(PixelOf(ColorToRGB(color))); }

// QRect's own intersection is a call into the library; this one is inline,
// for the walks over every control.
inline QRect Meet(const QRect& a, const QRect& b) {
  const int left = std::max(a.left(), b.left()), top = std::max(a.top(), b.top());
  const int right = std::min(a.right(), b.right()), bottom = std::min(a.bottom(), b.bottom());
  if (left > right || top > bottom) return QRect();
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The platform's 3-D colours for bevels and frames.
const QColor kHighlight(255, 255, 255);
const QColor kShadow(128, 128, 128);
const QColor kFrame(0, 0, 0);

// ---- Fonts -----------------------------------------------------------------
//
// The levels name MS Sans Serif, Tahoma and Impact by character height in
// pixels. The free metric-compatible faces of the Wine fonts are loaded from
// where Debian installs them (fontconfig does not list that folder). MS Sans
// Serif there is a bitmap face with one regular strike (11 px characters in a
// 13 px cell); other sizes and bold fall back to a scalable sans face.
// Lines are laid out at the pitch the platform gives the named face at that
// size, so multi-line labels keep the height they were laid out with, whatever
// face stands in for it.

void LoadBundledFaces() {
  static const bool loaded = [] {
    const char* const folders[] = {"/usr/share/wine/fonts", "/usr/lib/wine/fonts", "/usr/share/fonts/truetype/wine"};
    const char* const files[] = {"ms_sans_serif.ttf", "tahoma.ttf", "tahomabd.ttf"};
    for (const char* file : files) {
      for (const char* folder : folders) {
        const QString path = QString::fromLatin1(folder) + QLatin1Char('/') + QString::fromLatin1(file);
        if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) break;
      }
    }
    return true;
  }();
  (void)loaded;
}

struct LabelFont : frontend::FaceChoice {
  QFont font;
};

bool HasBitmapStrike(const QString& family, int pixelSize) {
  QFont probe(family);
  probe.setPixelSize(pixelSize);
  const QFontInfo info(probe);
  return info.family() == family && info.pixelSize() == pixelSize && !QFontDatabase::isScalable(family);
}

// The first of `families` the platform has (or the first, when it has none).
// Asking for one family populates only that family, and a font of a single
// family spares looking up fallback faces before a glyph is found missing:
// the face drawn with is the same as for the whole list.
QString FirstInstalled(const QStringList& families) {
  for (const QString& family : families)
    if (!QFontDatabase::styles(family).isEmpty()) return family;
  return families.front();
}

// Whether the platform has MS Sans Serif's bitmap strike, asked once.
bool HasSansStrike() {
  static const bool strike = HasBitmapStrike(QStringLiteral("MS Sans Serif"), 13);
  return strike;
}

LabelFont ResolveFont(const TFont& font) {
  LoadBundledFaces();
  LabelFont result;
  static_cast<frontend::FaceChoice&>(result) =
      frontend::ChooseFace(font, SameTextAscii(font.Name, "MS Sans Serif") && HasSansStrike());
  QStringList families;
  switch (result.face) {
    case frontend::Face::SansStrike: {
      result.font = QFont(QStringLiteral("MS Sans Serif"));
      result.font.setPixelSize(result.pixels);
      const QFontMetrics metrics(result.font);
      result.ascent = metrics.ascent();
      result.descent = metrics.descent();
      return result;
    }
    case frontend::Face::Sans:
      families = {QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                  QStringLiteral("DejaVu Sans")};
      break;
    case frontend::Face::Tahoma:
      families = {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")};
      break;
    case frontend::Face::Impact:
      families = {QStringLiteral("Impact"), QStringLiteral("Nimbus Sans Narrow"),
                  QStringLiteral("DejaVu Sans Condensed")};
      break;
    case frontend::Face::Named:
      families = {QString::fromStdString(font.Name), QStringLiteral("DejaVu Sans")};
      break;
  }
  const QString family = FirstInstalled(families);
  result.font = QFont();
  result.font.setFamilies({family});
  result.font.setPixelSize(result.pixels);
  bool bold = font.Bold;
  // Impact is a heavy condensed face; its stand-in needs the weight.
  // (Asking the database, rather than resolving the regular weight, spares
  // loading a font engine that is never drawn with.)
  if (result.face == frontend::Face::Impact && family != QLatin1String("Impact")) bold = true;
  result.font.setBold(bold);
  return result;
}

const LabelFont& CachedFont(const TFont& font) {
  // Never destroyed: a static QFont would otherwise be torn down after the
  // application object, in whatever order the process exits.
  static auto* cache = new std::map<std::tuple<std::string, int, bool>, LabelFont>();
  const auto key = std::make_tuple(font.Name, font.Height, font.Bold);
  auto it = cache->find(key);
  if (it == cache->end()) it = cache->emplace(key, ResolveFont(font)).first;
  return it->second;
}

// Text runs as a Qt font draws them.
class QtMeasure final : public frontend::ITextMeasure {
 public:
  explicit QtMeasure(const QFont& font) : metrics_(font) {}
  int Advance(const std::string& text) const override {
    return metrics_.horizontalAdvance(QString::fromStdString(text));
  }

 private:
  QFontMetrics metrics_;
};

// The rectangle a label draws in, relative to its own top-left: an
// auto-sized word-wrapped label grows downwards until its text fits.
QRect LabelRect(const TLabel& label) {
  int height = label.Height();
  if (label.WordWrap() && label.AutoSize()) {
    const LabelFont& font = CachedFont(label.Font());
    const auto lines =
        frontend::LayoutLines(frontend::DisplayText(label.Caption()), QtMeasure(font.font), label.Width(), true);
    height = frontend::LabelHeight(label, lines.size(), font.LineHeight());
  }
  return QRect(0, 0, label.Width(), height);
}

using frontend::BorderWidth;

QColor ClientColor(const TWinControl& control) {
  if (LookOf(control) == ControlLook::Panel) return ToQColor(static_cast<const TPanel&>(control).Color());
  if (control.Kind() == TClassKind::Form) return ToQColor(static_cast<const TForm&>(control).Color());
  if (const auto* form = control.Kind() == TClassKind::Other ? dynamic_cast<const TForm*>(&control) : nullptr)
    return ToQColor(form->Color());
  return ToQColor(clBtnFace);
}

// ---- Brushes and pens --------------------------------------------------------

// An 8 x 8 hatch in the brush colour on a transparent ground, so the hatch
// lies over whatever was drawn below.
QImage HatchTile(TBrushStyle style, QColor color) {
  QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool horizontal = y == 0;
      const bool vertical = x == 0;
      const bool forward = x == y;       // "\" from top-left to bottom-right
      const bool backward = x + y == 7;  // "/" from bottom-left to top-right
      bool set = false;
      switch (style) {
        case TBrushStyle::bsHorizontal:
          set = horizontal;
          break;
        case TBrushStyle::bsVertical:
          set = vertical;
          break;
        case TBrushStyle::bsFDiagonal:
          set = forward;
          break;
        case TBrushStyle::bsBDiagonal:
          set = backward;
          break;
        case TBrushStyle::bsCross:
          set = horizontal || vertical;
          break;
        case TBrushStyle::bsDiagCross:
          set = forward || backward;
          break;
        default:
          break;
      }
      if (set) tile.setPixelColor(x, y, color);
    }
  }
  return tile;
}

bool IsHatch(TBrushStyle style) { return style != TBrushStyle::bsSolid && style != TBrushStyle::bsClear; }

Qt::PenStyle QtPenStyle(TPenStyle style) {
  switch (style) {
    case TPenStyle::psSolid:
      return Qt::SolidLine;
    case TPenStyle::psDash:
      return Qt::DashLine;
    case TPenStyle::psDot:
      return Qt::DotLine;
    case TPenStyle::psDashDot:
      return Qt::DashDotLine;
    case TPenStyle::psDashDotDot:
      return Qt::DashDotDotLine;
    case TPenStyle::psClear:
      return Qt::NoPen;
  }
  return Qt::SolidLine;
}

void Bevel(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), topLeft);
  painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), topLeft);
  painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
  painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
}

void Frame(QPainter& painter, const QRect& rect, const QColor& color) { Bevel(painter, rect, color, color); }

}  // namespace

// ---- The scene -------------------------------------------------------------------

// Draws a form's controls; the painter is translated to the client origin of
// the parent whose children are being drawn.
class ScenePainter {
 public:
  // With `only`, controls that lie wholly outside it are left out: the
  // painter's clip keeps everything else out of it anyway. Only a control a
  // parent's scene index places near it, or a label of the last description
  // (its rectangle follows its layout), is looked at.
  ScenePainter(SceneWidget& widget, QPainter& painter, const QRegion* only = nullptr)
      : widget_(widget), painter_(painter), only_(only), onlyBounds_(only ? only->boundingRect() : QRect()) {
    // A region of many rectangles is searched by its bounds instead.
    if (only_) areas_ = only_->rectCount() <= MaxAreas ? *only_ : QRegion(onlyBounds_);
  }

  // The rectangle a control draws in, in its parent's client coordinates.
  static QRect PaintRect(SceneWidget& widget, const TControl& control) {
    if (LookOf(control) == ControlLook::Label)
      return QRect(control.Left(), control.Top(), control.Width(),
                   widget.Layout(static_cast<const TLabel&>(control)).height);
    return QRect(control.Left(), control.Top(), control.Width(), control.Height());
  }

  void PaintForm(const TForm& form) {
    painter_.fillRect(QRect(0, 0, form.ClientWidth(), form.ClientHeight()), ToQColor(form.Color()));
    PaintChildren(form, form.Font());
  }

 private:
  using Near = SceneWidget::NearChildren;

  void PaintChildren(const TWinControl& parent, const TFont& parentFont) {
    const QColor parentColor = ClientColor(parent);
    std::span<const TControl* const> children = parent.ControlList();
    if (only_) {
      // One list per depth: a panel's children are drawn while its parent's
      // list is being walked.
      if (widget_.near_.size() <= depth_) widget_.near_.emplace_back();
      Near& near = widget_.near_[depth_];
      if (ChildrenNear(parent, near)) children = near.controls;
    }
    ++depth_;
    for (const TControl* child : children) {
      const TControl& control = *child;
      if (!control.Visible() || control.Destroyed()) continue;
      const QRect rect = PaintRect(widget_, control);
      if (rect.isEmpty()) continue;
      if (only_) {
        const QTransform& at = painter_.worldTransform();
        const QRect onForm = rect.translated(static_cast<int>(at.dx()), static_cast<int>(at.dy()));
        // The bounding rectangle first: most controls lie far from a step's region.
        if (!onlyBounds_.intersects(onForm) || !only_->intersects(onForm)) continue;
      }
      if (LookOf(control) == ControlLook::Shape &&
          PaintFilledRectangle(static_cast<const TShape&>(control), rect.topLeft()))
        continue;
      painter_.save();
      painter_.translate(rect.topLeft());
      painter_.setClipRect(QRect(QPoint(0, 0), rect.size()), Qt::IntersectClip);
      PaintControl(control, rect.size(), parentColor, parentFont);
      painter_.restore();
    }
    --depth_;
  }

  // The children of `parent` that may meet the region, in the parent's
  // drawing order: those whose rectangles the index finds near it, and the
  // labels. False when the region is too large for the index to help.
  bool ChildrenNear(const TWinControl& parent, Near& out) {
    std::vector<std::pair<std::uint64_t, const TControl*>>& found = out.found;
    found.clear();
    out.controls.clear();
    const SceneIndex* scene = parent.Scene();
    if (!scene) return true;  // it never held a child
    const QTransform& at = painter_.worldTransform();
    const QPoint origin(static_cast<int>(at.dx()), static_cast<int>(at.dy()));
    std::vector<SceneIndex::Id>& ids = widget_.nearIds_;
    for (const QRect& area : areas_) {
      const QRect local = area.translated(-origin);
      const TRect bounds{local.left(), local.top(), local.left() + local.width(), local.top() + local.height()};
      if (!scene->Near(bounds, ids)) return false;
      for (const SceneIndex::Id id : ids) found.emplace_back(scene->At(id).order, scene->At(id).control);
    }
    const auto& described = widget_.kept_.Labels();
    const auto labels = std::equal_range(described.begin(), described.end(), &parent, LabelsOf());
    for (auto it = labels.first; it != labels.second; ++it) found.emplace_back(it->order, it->label);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const auto& [order, control] : found) out.controls.push_back(control);
    return true;
  }

  struct LabelsOf {
    using Label = frontend::KeptFrame::Label;
    bool operator()(const Label& a, const TWinControl* b) const { return std::less<>()(a.parent, b); }
    bool operator()(const TWinControl* a, const Label& b) const { return std::less<>()(a, b.parent); }
  };

  void PaintControl(const TControl& control, QSize size, const QColor& parentColor, const TFont& parentFont) {
    switch (LookOf(control)) {
      case ControlLook::Shape:
        return PaintShape(static_cast<const TShape&>(control));
      case ControlLook::Image:
        return PaintImage(static_cast<const TImage&>(control));
      case ControlLook::Label:
        return PaintLabel(static_cast<const TLabel&>(control), size, parentColor);
      case ControlLook::StatusBar:
        return PaintStatusBar(static_cast<const TStatusBar&>(control), parentFont);
      case ControlLook::ListBox:
        return PaintListBox(static_cast<const TListBox&>(control));
      case ControlLook::Panel:
        return PaintPanel(static_cast<const TPanel&>(control), parentFont);
      case ControlLook::Windowed:
        return PaintChildren(static_cast<const TWinControl&>(control), parentFont);
      case ControlLook::Form:  // never a child's look
      case ControlLook::Nothing:
        return;
    }
  }

  void PaintPanel(const TPanel& panel, const TFont& font) {
    QRect rect(0, 0, panel.Width(), panel.Height());
    painter_.fillRect(rect, ToQColor(panel.Color()));
    if (panel.BorderStyle() == TBorderStyle::bsSingle) {
      Frame(painter_, rect, kFrame);
      rect.adjust(1, 1, -1, -1);
    }
    if (panel.BevelOuter() == TBevelCut::bvRaised) Bevel(painter_, rect, kHighlight, kShadow);
    if (panel.BevelOuter() == TBevelCut::bvLowered) Bevel(painter_, rect, kShadow, kHighlight);
    const int border = BorderWidth(panel);
    painter_.save();
    painter_.translate(border, border);
    painter_.setClipRect(QRect(0, 0, panel.Width() - 2 * border, panel.Height() - 2 * border), Qt::IntersectClip);
    PaintChildren(panel, font);
    painter_.restore();
  }

  // Where a shape's figure lies in its rectangle: squares and circles sit
  // centred on the smaller side.
  static QRect FigureOf(const TShape& shape) {
    const int smaller = std::min(shape.Width(), shape.Height());
    if (shape.Shape() == TShapeType::stSquare || shape.Shape() == TShapeType::stRoundSquare ||
        shape.Shape() == TShapeType::stCircle)
      return QRect((shape.Width() - smaller) / 2, (shape.Height() - smaller) / 2, smaller, smaller);
    return QRect(0, 0, shape.Width(), shape.Height());
  }

  static bool HasPen(const TShape& shape) { return shape.Pen().Style != TPenStyle::psClear && shape.Pen().Width > 0; }

  // A rectangle's pen lies inside its figure: W x H pixels in all.
  void FillPen(const QRect& figure, int penWidth, const QColor& color) {
    const int t = std::min({penWidth, (figure.width() + 1) / 2, (figure.height() + 1) / 2});
    painter_.fillRect(QRect(figure.x(), figure.y(), figure.width(), t), color);
    painter_.fillRect(QRect(figure.x(), figure.y() + figure.height() - t, figure.width(), t), color);
    painter_.fillRect(QRect(figure.x(), figure.y(), t, figure.height()), color);
    painter_.fillRect(QRect(figure.x() + figure.width() - t, figure.y(), t, figure.height()), color);
  }

  // A rectangle with a solid brush or none, and a solid pen or a wide one or
  // none, is drawn by filling rectangles inside its own: it needs no clip
  // and no painter state of its own, so it is drawn straight where it lies
  // (`at`, its top-left in the painter's coordinates). False for any other
  // shape, which is then drawn the general way.
  bool PaintFilledRectangle(const TShape& shape, QPoint at) {
    if (shape.Shape() != TShapeType::stRectangle && shape.Shape() != TShapeType::stSquare) return false;
    if (shape.Brush().Style != TBrushStyle::bsSolid && shape.Brush().Style != TBrushStyle::bsClear) return false;
    const bool hasPen = HasPen(shape);
    if (hasPen && shape.Pen().Style != TPenStyle::psSolid && shape.Pen().Width <= 1) return false;
    const QRect figure = FigureOf(shape).translated(at);
    if (figure.isEmpty()) return true;
    const bool solid = shape.Brush().Style == TBrushStyle::bsSolid;
    if (hasPen && solid) {
      // Every colour is opaque: the pen's over all of it, the brush's inside.
      const int t = std::min({shape.Pen().Width, (figure.width() + 1) / 2, (figure.height() + 1) / 2});
      const QRect inside = figure.adjusted(t, t, -t, -t);
      const TColor pen = ColorToRGB(shape.Pen().Color), brush = ColorToRGB(shape.Brush().Color);
      const bool oneColour = inside.isEmpty() || pen == brush;
      if (FillsDirectly(*shape.Parent())) {
        FillDirectly(figure, pen);
        if (!oneColour) FillDirectly(inside, brush);
        return true;
      }
      painter_.fillRect(figure, ToQColor(shape.Pen().Color));
      if (!oneColour) painter_.fillRect(inside, ToQColor(shape.Brush().Color));
      return true;
    }
    if (solid) painter_.fillRect(figure, ToQColor(shape.Brush().Color));
    if (hasPen) FillPen(figure, shape.Pen().Width, ToQColor(shape.Pen().Color));
    return true;
  }

  // Filling a small opaque rectangle costs the painter far more than the
  // pixels do: a level's walls are a few pixels each, and a big level has
  // tens of thousands of them. When the painter draws into an image of
  // 32-bit pixels with no more than a translation, such rectangles are
  // written straight into the image under the same clip, pixel for pixel
  // what fillRect writes. The clip is asked for once per parent: its
  // children that are drawn this way leave the painter's state as it is.
  bool FillsDirectly(const TWinControl& parent) {
    if (&parent == directParent_) return directTarget_ != nullptr;
    directParent_ = &parent;
    directTarget_ = nullptr;
    QPaintDevice* device = painter_.device();
    if (!device || device->devType() != QInternal::Image) return false;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied &&
        image->format() != QImage::Format_ARGB32)
      return false;
    if (image->devicePixelRatio() != 1.0 || painter_.opacity() != 1.0 ||
        painter_.compositionMode() != QPainter::CompositionMode_SourceOver)
      return false;
    const QTransform& at = painter_.worldTransform();
    if (at.type() > QTransform::TxTranslate || at.dx() != std::floor(at.dx()) || at.dy() != std::floor(at.dy()))
      return false;
    directOffset_ = QPoint(static_cast<int>(at.dx()), static_cast<int>(at.dy()));
    directClip_ = image->rect();
    // The clip is the changed region (when only that is drawn) within the
    // parents' rectangles: its bounding rectangle, met with each of the
    // region's rectangles below, is exactly that.
    if (painter_.hasClipping()) directClip_ &= painter_.clipBoundingRect().toAlignedRect().translated(directOffset_);
    directTarget_ = image;
    // constBits: the painter already holds the image's only copy, so no
    // detach is wanted; the pixels are written in place as its own are.
    directBits_ = const_cast<uchar*>(image->constBits());
    directStride_ = image->bytesPerLine();
    return true;
  }

  // `rgb` as ColorToRGB gives it.
  void FillDirectly(const QRect& rect, TColor rgb) {
    const QRect onImage = Meet(rect.translated(directOffset_), directClip_);
    if (onImage.isEmpty()) return;
    const QRgb pixel = PixelOf(rgb);
    const auto fill = [&](const QRect& part) {
      uchar* row = directBits_ + static_cast<std::ptrdiff_t>(part.top()) * directStride_;
      for (int y = part.top(); y <= part.bottom(); ++y, row += directStride_)
        std::fill_n(reinterpret_cast<QRgb*>(row) + part.left(), part.width(), pixel);
    };
    if (!only_) return fill(onImage);
    for (const QRect& part : *only_)
      if (const QRect piece = Meet(part, onImage); !piece.isEmpty()) fill(piece);
  }

  void PaintShape(const TShape& shape) {
    const QRect figure = FigureOf(shape);
    if (figure.isEmpty()) return;
    const int x = figure.x(), y = figure.y(), width = figure.width(), height = figure.height();

    const bool hasPen = HasPen(shape);
    const int penWidth = hasPen ? shape.Pen().Width : 0;
    const QColor penColor = ToQColor(shape.Pen().Color);
    const QColor brushColor = ToQColor(shape.Brush().Color);

    QBrush brush(Qt::NoBrush);
    if (shape.Brush().Style == TBrushStyle::bsSolid) {
      brush = QBrush(brushColor);
    } else if (IsHatch(shape.Brush().Style)) {
      brush = QBrush(HatchTile(shape.Brush().Style, brushColor));
      // The hatch is aligned to the image, so neighbouring shapes continue it.
      painter_.setBrushOrigin(-painter_.deviceTransform().map(QPointF(0, 0)));
    }

    if (shape.Shape() == TShapeType::stRectangle || shape.Shape() == TShapeType::stSquare) {
      if (brush.style() != Qt::NoBrush) painter_.fillRect(figure, brush);
      if (!hasPen) return;
      if (shape.Pen().Style == TPenStyle::psSolid || penWidth > 1) {
        FillPen(figure, penWidth, penColor);
      } else {
        QPen pen(penColor, 0, QtPenStyle(shape.Pen().Style));
        painter_.setPen(pen);
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(QRect(x, y, width - 1, height - 1));
      }
      return;
    }

    // Rounded and elliptic figures: the outline's centre runs half a pen
    // width inside the figure, so the pen stays within it.
    const double half = penWidth / 2.0;
    const QRectF path = hasPen ? QRectF(figure).adjusted(half, half, -half, -half) : QRectF(figure);
    if (hasPen) {
      QPen pen(penColor, penWidth, QtPenStyle(shape.Pen().Style), Qt::SquareCap, Qt::MiterJoin);
      if (penWidth == 1) pen.setWidth(0);
      painter_.setPen(pen);
    } else {
      painter_.setPen(Qt::NoPen);
    }
    painter_.setBrush(brush);
    if (shape.Shape() == TShapeType::stRoundRect || shape.Shape() == TShapeType::stRoundSquare) {
      const double radius = std::min(width, height) / 8.0;  // corners a quarter of the smaller side across
      painter_.drawRoundedRect(path, radius, radius);
    } else {
      painter_.drawEllipse(path);
    }
  }

  void PaintImage(const TImage& image) {
    const TPicture* picture = image.Picture();
    if (!picture) return;
    const QImage& bitmap = widget_.Picture(*picture, image.Transparent());
    if (bitmap.isNull()) return;
    if (image.Stretch()) {
      painter_.drawImage(QRect(0, 0, image.Width(), image.Height()), bitmap);
    } else if (image.Center()) {
      painter_.drawImage(QPoint((image.Width() - bitmap.width()) / 2, (image.Height() - bitmap.height()) / 2), bitmap);
    } else {
      painter_.drawImage(QPoint(0, 0), bitmap);
    }
  }

  void PaintLabel(const TLabel& label, QSize size, const QColor& parentColor) {
    if (!label.Transparent()) painter_.fillRect(QRect(QPoint(0, 0), size), parentColor);
    const LabelFont& resolved = CachedFont(label.Font());
    const SceneWidget::LabelLayout& layout = widget_.Layout(label);
    const std::vector<QString>& lines = layout.lines;
    painter_.setFont(layout.font);
    painter_.setPen(ToQColor(label.Font().Color));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int baseline = static_cast<int>(i) * resolved.LineHeight() + resolved.ascent;
      painter_.drawText(QPoint(0, baseline), lines[i]);
    }
  }

  void PaintStatusBar(const TStatusBar& bar, const TFont& font) {
    const int width = bar.Width();
    const int height = bar.Height();
    painter_.fillRect(QRect(0, 0, width, height), ToQColor(bar.Color()));
    const LabelFont& resolved = CachedFont(font);
    painter_.setFont(resolved.font);
    painter_.setPen(ToQColor(font.Color));
    int left = 0;
    for (int i = 0; i < bar.PanelCount() && left < width; ++i) {
      // The last panel takes the rest of the bar.
      const int right = i + 1 == bar.PanelCount() ? width : std::min(width, left + bar.PanelWidth(i));
      const QRect cell(left, 2, right - left - 2, height - 2);
      if (cell.width() > 0) {
        Bevel(painter_, cell, kShadow, kHighlight);
        const QRect inside = cell.adjusted(2, 1, -1, -1);
        painter_.save();
        painter_.setClipRect(inside, Qt::IntersectClip);
        const int baseline = frontend::CentredBaseline(inside.top(), inside.height(), resolved);
        painter_.drawText(QPoint(inside.left(), baseline), QString::fromStdString(bar.PanelText(i)));
        painter_.restore();
      }
      left = right;
    }
  }

  void PaintListBox(const TListBox& list) {
    QRect rect(0, 0, list.Width(), list.Height());
    painter_.fillRect(rect, ToQColor(list.Color()));
    if (list.BevelKind() != TBevelKind::bkNone && list.BevelOuter() != TBevelCut::bvNone) {
      if (list.BevelKind() == TBevelKind::bkFlat)
        Frame(painter_, rect, kShadow);
      else if (list.BevelOuter() == TBevelCut::bvRaised)
        Bevel(painter_, rect, kHighlight, kShadow);
      else
        Bevel(painter_, rect, kShadow, kHighlight);
      rect.adjust(1, 1, -1, -1);
    }
    if (list.BorderStyle() == TBorderStyle::bsSingle) {
      Bevel(painter_, rect, kShadow, kHighlight);
      Bevel(painter_, rect.adjusted(1, 1, -1, -1), kFrame, ToQColor(clBtnFace));
      rect.adjust(2, 2, -2, -2);
    }
    painter_.save();
    painter_.setClipRect(rect, Qt::IntersectClip);
    const LabelFont& resolved = CachedFont(list.Font());
    painter_.setFont(resolved.font);
    // A disabled list still shows its lines in the normal text colour.
    painter_.setPen(ToQColor(list.Font().Color));
    const int rowHeight = std::max(1, list.ItemHeight());
    int top = rect.top();
    for (const std::string& item : list.Items()) {
      if (top >= rect.bottom() + 1) break;
      const int baseline = frontend::CentredBaseline(top, rowHeight, resolved);
      painter_.drawText(QPoint(rect.left() + 2, baseline), QString::fromStdString(item));
      top += rowHeight;
    }
    painter_.restore();
  }

  static constexpr int MaxAreas = 32;
  SceneWidget& widget_;
  QPainter& painter_;
  const QRegion* only_;
  QRect onlyBounds_;
  // Set by FillsDirectly for the parent whose children are being drawn.
  const TWinControl* directParent_ = nullptr;
  QImage* directTarget_ = nullptr;
  uchar* directBits_ = nullptr;
  qsizetype directStride_ = 0;
  QPoint directOffset_;
  QRect directClip_;
  QRegion areas_;
  std::size_t depth_ = 0;
};

// ---- The widget ----------------------------------------------------------------

SceneWidget::SceneWidget(TForm& form, ISceneInput& input)
    : form_(&form), input_(input), scale_(QSize(form.ClientWidth(), form.ClientHeight())) {
  InstallSceneAccessibility();
  setWindowTitle(QString::fromStdString(form.Caption));
  setFixedSize(form.ClientWidth(), form.ClientHeight());
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // Every paint covers all it is asked to from the kept picture.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette background = palette();
  background.setColor(QPalette::Window, ToQColor(form.Color()));
  setPalette(background);
}

SceneWidget::~SceneWidget() { accessibility_.reset(); }

SceneAccessibility& SceneWidget::Accessibility() {
  if (!accessibility_) accessibility_ = std::make_unique<SceneAccessibility>(*this);
  return *accessibility_;
}

QString SceneWidget::CaptionText(const std::string& caption) {
  return QString::fromStdString(frontend::DisplayText(caption));
}

QImage SceneWidget::DecodePicture(const TPicture& picture) {
  const unsigned char* data = picture.Bytes();
  if (!data || picture.Size == 0) return QImage();
  if (std::optional<QImage> image = ReadBitmap(data, picture.Size)) return *image;
  return QImage::fromData(data, static_cast<int>(picture.Size), "BMP");
}

const QImage& SceneWidget::Picture(const TPicture& picture, bool transparent) {
  const auto key = std::make_pair(picture.Id, transparent);
  auto it = pictures_.find(key);
  if (it != pictures_.end()) return it->second;
  QImage image = DecodePicture(picture);
  if (transparent && !image.isNull()) {
    // The bottom-left pixel's colour shows what lies below.
    const QRgb key = image.pixel(0, image.height() - 1) & 0xFFFFFF;
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
    }
  }
  return pictures_.emplace(key, std::move(image)).first->second;
}

const SceneWidget::LabelLayout& SceneWidget::Layout(const TLabel& label) {
  LabelLayout& layout = layouts_[&label];
  const LabelFont& resolved = CachedFont(label.Font());
  if (layout.lines.empty() || !layout.key.Matches(label)) {
    layout.key.Take(label);
    const QtMeasure measure(resolved.font);
    const std::vector<std::string> lines =
        frontend::LayoutLines(frontend::DisplayText(label.Caption()), measure, label.Width(), label.WordWrap());
    layout.lines.clear();
    layout.lines.reserve(lines.size());
    for (const std::string& line : lines) layout.lines.push_back(QString::fromStdString(line));
    layout.font = resolved.font;
    if (resolved.scalable) {
      const int stretch = frontend::FittingStretch(label, lines, measure);
      if (stretch != 100) layout.font.setStretch(stretch);
    }
  }
  layout.height = frontend::LabelHeight(label, layout.lines.size(), resolved.LineHeight());
  return layout;
}

QImage SceneWidget::RenderScene() {
  const TForm* form = form_.get();
  if (!form) return QImage();
  QImage image(form->ClientWidth(), form->ClientHeight(), QImage::Format_RGB32);
  QPainter painter(&image);
  ScenePainter(*this, painter).PaintForm(*form);
  return image;
}

void SceneWidget::PaintScene(QPainter& painter) {
  if (const TForm* form = form_.get()) ScenePainter(*this, painter).PaintForm(*form);
}

namespace {

// The rectangles a frame changed in, gathered into a region. A region made
// of many rectangles costs more to build and to test against than painting
// a little more: past a handful, their bounding rectangle stands for them.
class ChangedRects {
 public:
  void Add(const frontend::Rect& rect) {
    if (rect.Empty()) return;
    const QRect added(rect.x, rect.y, rect.w, rect.h);
    bounds_ |= added;
    if (++count_ <= Few) region_ += added;
  }
  QRegion Region() const { return count_ <= Few ? region_ : QRegion(bounds_); }

 private:
  static constexpr int Few = 16;
  QRegion region_;
  QRect bounds_;
  int count_ = 0;
};

}  // namespace

QRect SceneWidget::DescribedRect(std::size_t index) const {
  const frontend::Rect& rect = kept_.Entries()[index].rect;
  return rect.Empty() ? QRect() : QRect(rect.x, rect.y, rect.w, rect.h);
}

QRegion SceneWidget::Refresh() {
  stale_ = false;
  const TForm* form = form_.get();
  if (!form) {
    frame_ = QImage();
    kept_.Forget();
    if (accessibility_) accessibility_->Described(true);
    return QRegion();
  }
  const QSize size(form->ClientWidth(), form->ClientHeight());
  const bool whole = frame_.size() != size || kept_.Empty();
  changedRects_.clear();
  const bool followed = kept_.Update(*form, whole, changedRects_);
  ChangedRects found;
  for (const frontend::Rect& rect : changedRects_) found.Add(rect);
  const QRegion changed = found.Region();
  if (accessibility_) accessibility_->Described(!followed);
  if (whole) {
    frame_ = QImage(size, QImage::Format_RGB32);
    if (frame_.isNull()) return QRegion();
    QPainter painter(&frame_);
    ScenePainter(*this, painter).PaintForm(*form);
    return QRegion(frame_.rect());
  }
  if (!changed.isEmpty()) {
    QPainter painter(&frame_);
    painter.setClipRegion(changed);
    ScenePainter(*this, painter, &changed).PaintForm(*form);
  }
  return changed;
}

void SceneWidget::Present() {
  if (!isVisible()) {
    // Drawn when it is shown; nothing is on the screen to keep up to date.
    stale_ = true;
    presented_ = QRegion();
    return;
  }
  presented_ = Refresh();
  if (!presented_.isEmpty()) update(scale_.ToWidget(presented_, DeviceSize(), devicePixelRatioF()));
}

namespace {

// A label takes clicks where it draws, laid out afresh: a hit test needs no
// widget.
class FreshLabelHeights final : public frontend::ILabelHeights {
 public:
  int HeightOf(const TLabel& label) override { return LabelRect(label).height(); }
};

}  // namespace

const TControl* SceneWidget::ControlAt(const TForm& form, QPoint point) {
  FreshLabelHeights heights;
  return frontend::ControlAt(form, point.x(), point.y(), heights);
}

TLabel* SceneWidget::ClickableLabelAt(const TForm& form, QPoint point) {
  FreshLabelHeights heights;
  return frontend::ClickableLabelAt(form, point.x(), point.y(), heights);
}

int SceneWidget::LaidOutHeights::HeightOf(const TLabel& label) { return widget_.Layout(label).height; }

const TControl* SceneWidget::HitAt(QPoint point) {
  const TForm* form = form_.get();
  if (!form) return nullptr;
  LaidOutHeights heights(*this);
  return frontend::ControlAt(*form, point.x(), point.y(), heights);
}

TLabel* SceneWidget::ClickableAt(QPoint point) {
  const TForm* form = form_.get();
  if (!form) return nullptr;
  LaidOutHeights heights(*this);
  return frontend::ClickableLabelAt(*form, point.x(), point.y(), heights);
}

std::uint16_t SceneWidget::VirtualKeyOf(const QKeyEvent& event) {
  const int key = event.key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<std::uint16_t>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<std::uint16_t>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<std::uint16_t>(112 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    default:
      return 0;
  }
}

bool SceneWidget::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::WindowActivate) input_.WindowActivationChanged(true);
  if (event->type() == QEvent::WindowDeactivate) input_.WindowActivationChanged(false);
  return handled;
}

void SceneWidget::paintEvent(QPaintEvent* event) {
  {
    if (stale_) {
      // A change no Present has shown yet: what lies outside this paint comes next.
      const QRegion later = scale_.ToWidget(Refresh(), DeviceSize(), devicePixelRatioF()) - event->region();
      if (!later.isEmpty()) update(later);
    }
    QPainter painter(this);
    if (frame_.isNull()) {
      painter.fillRect(event->rect(), palette().color(QPalette::Window));
    } else {
      const QRegion exposed = event->region();
      scale_.Present(painter, frame_, DeviceSize(), devicePixelRatioF(), paused_, &exposed);
    }
  }
  if (afterFirstPaint_) QTimer::singleShot(0, this, std::exchange(afterFirstPaint_, nullptr));
}

void SceneWidget::keyPressEvent(QKeyEvent* event) { input_.KeyDown(VirtualKeyOf(*event), event->isAutoRepeat()); }

void SceneWidget::keyReleaseEvent(QKeyEvent* event) { input_.KeyUp(VirtualKeyOf(*event), event->isAutoRepeat()); }

void SceneWidget::focusInEvent(QFocusEvent*) {}

void SceneWidget::focusOutEvent(QFocusEvent*) {}

void SceneWidget::mousePressEvent(QMouseEvent* event) {
  const TForm* form = form_.get();
  if (event->button() != Qt::LeftButton || !form) return;
  pressedLabel_.Reset(ClickableAt(ScenePoint(event->position())));
}

void SceneWidget::mouseReleaseEvent(QMouseEvent* event) {
  const TForm* form = form_.get();
  if (event->button() != Qt::LeftButton || !form) return;
  TLabel* pressed = pressedLabel_.get();
  pressedLabel_.Reset(nullptr);
  // A click is a press and a release on the same label.
  if (pressed && ClickableAt(ScenePoint(event->position())) == pressed) input_.LabelClicked(*pressed);
  if (form_) UpdateCursor(ScenePoint(event->position()));
}

void SceneWidget::mouseMoveEvent(QMouseEvent* event) { UpdateCursor(ScenePoint(event->position())); }

void SceneWidget::ClickLabel(TLabel& label) {
  const TForm* form = form_.get();
  frontend::Rect visible;
  if (!form || !kept_.VisibleRect(*form, label, visible)) return;
  const QPoint middle = QRect(visible.x, visible.y, visible.w, visible.h).center();
  if (ClickableAt(middle) == &label) input_.LabelClicked(label);
}

QRect SceneWidget::WidgetRect(const QRect& scene) const {
  return scale_.ToWidget(QRegion(scene), DeviceSize(), devicePixelRatioF()).boundingRect();
}

QSize SceneWidget::DeviceSize() const {
  const double ratio = devicePixelRatioF();
  return {static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio))};
}

QPoint SceneWidget::ScenePoint(QPointF widgetPoint) const {
  return scale_.ToScene(widgetPoint, DeviceSize(), devicePixelRatioF());
}

void SceneWidget::ApplyScale() {
  if (scale_.Filling()) return;
  setFixedSize(scale_.WindowSize(devicePixelRatioF()));
  update();
}

void SceneWidget::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  update();
}

void SceneWidget::UpdateCursor(QPoint point) {
  const TControl* control = HitAt(point);
  if (control && control->Cursor == TCursor::crHandPoint)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
}

}  // namespace vesk
