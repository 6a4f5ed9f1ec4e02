// How the scene lays out its text and finds what lies under a point, for
// every front end alike: the window, the page and the snapshot measure text
// each in their own way (ITextMeasure) and draw it each with their own
// faces, but break lines, size labels and hit controls by these rules, so
// that they agree to the pixel.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Controls.h"

namespace vesk::frontend {

// How wide a run of text (UTF-8) is drawn in one face, in whole pixels.
class ITextMeasure {
 public:
  virtual int Advance(const std::string& text) const = 0;

 protected:
  ~ITextMeasure() = default;
};

// A caption as the platform shows it: "&&" is an ampersand, a single "&"
// only marks the accelerator and is not drawn.
std::string DisplayText(const std::string& caption);

// Breaks the text into lines: at line breaks ("\r\n", "\r" or "\n") always,
// and with `wrap` also between words so that each line fits `width` (a
// single word that does not fit keeps a line of its own).
std::vector<std::string> LayoutLines(std::string text, const ITextMeasure& measure, int width, bool wrap);

// ---- Faces -----------------------------------------------------------------------

// Which face stands in for a font of the description; each front end has
// its own files for them.
enum class Face : char {
  SansStrike,  // MS Sans Serif's 11-pixel regular bitmap strike
  Sans,        // MS Sans Serif at other sizes and bold: a scalable sans
  Tahoma,
  Impact,  // a heavy condensed face
  Named,   // any other name: that face when there is one, else the sans
};

struct FaceChoice {
  Face face = Face::Named;
  int pixels = 0;  // character height
  bool bold = false;
  int ascent = 0;   // baseline below the top of a line
  int descent = 0;  // line pitch = ascent + descent
  bool scalable = true;
  int LineHeight() const { return ascent + descent; }
};

// The face of a font and the line it lays out on, at the pitch the named
// face has at that size. The bitmap strike is chosen only where the front
// end has it (`strike`); it is drawn in a 13-pixel cell.
FaceChoice ChooseFace(const TFont& font, bool strike);

// The baseline of one line of text centred in a row.
inline int CentredBaseline(int top, int height, const FaceChoice& face) {
  return top + (height - face.LineHeight()) / 2 + face.ascent;
}

// ---- Labels ----------------------------------------------------------------------

// What a label's lines were laid out from: while it is all the same, so
// are the lines.
struct LabelLayoutKey {
  std::string caption;
  std::string fontName;
  int fontHeight = 0;
  bool bold = false;
  bool wrap = false;
  bool autoSize = false;
  int width = 0;

  bool Matches(const TLabel& label) const;
  void Take(const TLabel& label);
};

// The height a label draws in: an auto-sized word-wrapped label grows
// downwards until its `lines` fit.
int LabelHeight(const TLabel& label, std::size_t lines, int lineHeight);

// A caption laid out to fit its auto-sized label, in a stand-in face that
// runs a little wider, is narrowed to fit rather than cut off: the width in
// percent it is drawn at (100 when it fits).
int FittingStretch(const TLabel& label, const std::vector<std::string>& lines, const ITextMeasure& measure);

// ---- Frames and hits -------------------------------------------------------------

// Child coordinates start inside a single border.
int BorderWidth(const TWinControl& control);

// The height each label takes clicks in, as the front end laid it out.
class ILabelHeights {
 public:
  virtual int HeightOf(const TLabel& label) = 0;

 protected:
  ~ILabelHeights() = default;
};

// The top-most visible control under a client point of the form (`form`
// itself when nothing else is there, null outside the client area).
const TControl* ControlAt(const TForm& form, int x, int y, ILabelHeights& heights);
// The label that takes a click at the point: the top-most control there,
// when it is a label with an OnClick handler.
TLabel* ClickableLabelAt(const TForm& form, int x, int y, ILabelHeights& heights);

}  // namespace vesk::frontend
