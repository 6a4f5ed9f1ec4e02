/*
 * Turns captions into lines, picks a face and line metrics for a font, sizes labels and finds the
 * control under a point. Nothing is kept between calls: text widths come from the caller's
 * ITextMeasure, and label heights in hit tests from its ILabelHeights. A caller that caches lines
 * asks LabelLayoutKey whether they still hold, and calls Take after laying out again. Hit tests
 * enter through ControlAt, which checks the client area before HitChildren descends through nested
 * panels.
 */
#include "frontend/Layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Classes.h"
#include "platform/ControlLook.h"

namespace vesk::frontend {

std::string DisplayText(const std::string& caption) {
  std::string out;
  out.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      // Pairs are taken from the left, so "&&&File" gives "&File". A lone '&' at the very end is
      // dropped too.
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

namespace {

// Without `skipEmpty`, empty text still gives one empty part, so a blank paragraph reaches
// LayoutLines' loop and keeps its row.
std::vector<std::string> Split(const std::string& text, char separator, bool skipEmpty) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = text.find(separator, at);
    std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!skipEmpty || !part.empty()) parts.push_back(std::move(part));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return parts;
}

}  // namespace

std::vector<std::string> LayoutLines(std::string text, const ITextMeasure& measure, int width, bool wrap) {
  // After an erase or a replacement `at` stands on a '\n', so the search goes on from there:
  // "a\r\r\nb" becomes "a\n\nb".
  for (std::size_t at = 0; (at = text.find('\r', at)) != std::string::npos;) {
    if (at + 1 < text.size() && text[at + 1] == '\n')
      text.erase(at, 1);
    else
      text[at] = '\n';
  }
  std::vector<std::string> lines;
  for (const std::string& paragraph : Split(text, '\n', false)) {
    if (!wrap) {
      lines.push_back(paragraph);
      continue;
    }
    std::string line;
    for (const std::string& word : Split(paragraph, ' ', true)) {
      const std::string candidate = line.empty() ? word : line + ' ' + word;
      // An empty line takes any word unmeasured, so a word that is too wide never leaves a blank
      // line before it. Runs of spaces shrink to one when wrapping.
      if (line.empty() || measure.Advance(candidate) <= width) {
        line = candidate;
      } else {
        lines.push_back(line);
        line = word;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

FaceChoice ChooseFace(const TFont& font, bool strike) {
  FaceChoice result;
  result.pixels = font.Height > 0 ? font.Height : (font.Height < 0 ? -font.Height : 11);
  result.bold = font.Bold;
  double descentRatio = 0.21;
  if (SameTextAscii(font.Name, "MS Sans Serif")) {
    if (strike && !font.Bold && result.pixels == 11) {
      result.face = Face::SansStrike;
      result.pixels = 13;
      result.ascent = 11;
      result.descent = 2;
      result.scalable = false;
      return result;
    }
    result.face = Face::Sans;
    descentRatio = 0.22;
    // The named face's cells at the sizes the levels use: character height,
    // then baseline and descent.
    struct Cell {
      int height, ascent, descent;
    };
    static const Cell cells[] = {{11, 11, 2}, {13, 13, 3}, {16, 16, 4}, {19, 19, 5}, {24, 24, 5}, {32, 30, 7}};
    // A size without a cell here leaves the ascent at 0, which sends it to the ratio below: 20
    // pixels gives ascent 20, descent 4.
    for (const Cell& cell : cells) {
      if (cell.height != result.pixels) continue;
      result.ascent = cell.ascent;
      result.descent = cell.descent;
    }
  } else if (SameTextAscii(font.Name, "Tahoma")) {
    result.face = Face::Tahoma;
    descentRatio = 0.207;
  } else if (SameTextAscii(font.Name, "Impact")) {
    result.face = Face::Impact;
    descentRatio = 0.211;
  }
  if (result.ascent == 0) {
    result.ascent = result.pixels;
    result.descent = static_cast<int>(std::lround(result.pixels * descentRatio));
  }
  return result;
}

// Compares exactly the fields Take stores. A property that comes to affect the lines must be added
// to both, or stale lines would pass as current.
bool LabelLayoutKey::Matches(const TLabel& label) const {
  const TFont& font = label.Font();
  return caption == label.Caption() && fontName == font.Name && fontHeight == font.Height && bold == font.Bold &&
         wrap == label.WordWrap() && autoSize == label.AutoSize() && width == label.Width();
}

void LabelLayoutKey::Take(const TLabel& label) {
  const TFont& font = label.Font();
  caption = label.Caption();
  fontName = font.Name;
  fontHeight = font.Height;
  bold = font.Bold;
  wrap = label.WordWrap();
  autoSize = label.AutoSize();
  width = label.Width();
}

// Only ever grows the label: three lines of 13 make a height of 13 into 39, while a height of 50
// stays.
int LabelHeight(const TLabel& label, std::size_t lines, int lineHeight) {
  if (!label.WordWrap() || !label.AutoSize()) return label.Height();
  return std::max(label.Height(), static_cast<int>(lines) * lineHeight);
}

int FittingStretch(const TLabel& label, const std::vector<std::string>& lines, const ITextMeasure& measure) {
  if (label.WordWrap() || !label.AutoSize()) return 100;
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, measure.Advance(line));
  // The division rounds down, so the narrowed text does not exceed the label: 90 over 101 gives
  // 89. Below 50 percent it stops narrowing, and the text may still run over.
  if (widest > label.Width() && widest > 0) return std::max(50, 100 * label.Width() / widest);
  return 100;
}

int BorderWidth(const TWinControl& control) {
  if (LookOf(control) == ControlLook::Panel)
    return static_cast<const TPanel&>(control).BorderStyle() == TBorderStyle::bsSingle ? 1 : 0;
  return 0;
}

namespace {

const TControl* HitChildren(const TWinControl& parent, std::int64_t x, std::int64_t y, ILabelHeights& heights) {
  const auto controls = parent.ControlList();
  // Backwards, since later children are drawn over earlier ones.
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    const TControl& control = **it;
    if (!control.Visible() || control.Destroyed()) continue;
    // A disabled control without a window lets the point through to what lies beneath; a disabled
    // windowed one still takes it.
    if (!control.IsWindowed() && !control.Enabled) continue;
    const ControlLook look = LookOf(control);
    const int height =
        look == ControlLook::Label ? heights.HeightOf(static_cast<const TLabel&>(control)) : control.Height();
    // Wide sums: a control may lie anywhere a script puts it.
    const std::int64_t left = control.Left(), top = control.Top();
    if (x < left || y < top || x >= left + control.Width() || y >= top + height) continue;
    if (look == ControlLook::Panel) {
      const auto& panel = static_cast<const TPanel&>(control);
      const int border = BorderWidth(panel);
      // The point moves into the panel's client coordinates: with the panel at 10 and a border of
      // 1, x 15 becomes 4. If no child takes it, the panel itself does, not a sibling below.
      if (const TControl* inner = HitChildren(panel, x - left - border, y - top - border, heights)) return inner;
    }
    return &control;
  }
  return nullptr;
}

}  // namespace

const TControl* ControlAt(const TForm& form, int x, int y, ILabelHeights& heights) {
  if (x < 0 || y < 0 || x >= form.ClientWidth() || y >= form.ClientHeight()) return nullptr;
  const TControl* hit = HitChildren(form, x, y, heights);
  return hit ? hit : &form;
}

TLabel* ClickableLabelAt(const TForm& form, int x, int y, ILabelHeights& heights) {
  const TControl* hit = ControlAt(form, x, y, heights);
  if (!hit || LookOf(*hit) != ControlLook::Label) return nullptr;
  const auto* label = static_cast<const TLabel*>(hit);
  // A label without a handler still covers what is under it; no lower label is tried.
  if (!label->OnClick) return nullptr;
  // The hit test reads the scene; the click itself goes to the model's label.
  return const_cast<TLabel*>(label);
}

}  // namespace vesk::frontend
