// Draws the form's controls into the page's canvas, as the window draws them.
//
// The canvas holds the scene at 1:1, one canvas pixel per client pixel (the
// page scales it by whole factors, nearest neighbour). As in the window,
// once the game has changed something the scene writes down what every
// visible control's drawing reads; only where that differs from the last
// look (a control changed, appeared, went, or now lies above one it lay
// below) is the canvas drawn again, at the next paint. The scene reads the
// model and never changes it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "frontend/Layout.h"
#include "platform/Classes.h"
#include "platform/ControlLook.h"
#include "platform/Controls.h"

namespace vesk {

struct WebRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  bool operator==(const WebRect&) const = default;
  WebRect Intersected(const WebRect& other) const;
  bool Intersects(const WebRect& other) const { return !Intersected(other).Empty(); }
  WebRect United(const WebRect& other) const;
  WebRect Translated(int dx, int dy) const { return {x + dx, y + dy, w, h}; }
};

// A face as the page draws it: a CSS font, and the line it lays out on.
struct WebFont : frontend::FaceChoice {
  std::string css;
};

// The face that stands in for a font of the description, as the window
// picks it.
WebFont ResolveWebFont(const TFont& font);

class WebScene {
 public:
  explicit WebScene(const TForm& form) : form_(&form) {}

  // Finds what changed since the last look (everything the first time),
  // for the next paint: called once the game has changed something, so a
  // paint needs no walk of its own.
  void Refresh();
  // Draws what changed: what Refresh found, after a walk of its own unless
  // Refresh ran since the last paint. Returns the area drawn again.
  WebRect Paint();
  // Forgets the last frame: the next paint draws everything.
  void Invalidate() {
    drawn_.controls.clear();
    fresh_ = false;
  }

  // The top-most visible control under a client point (the form itself when
  // nothing else is there, null outside it).
  const TControl* ControlAt(int x, int y);
  // The label that takes a click there: the top-most control, when it is a
  // label with an OnClick handler.
  TLabel* ClickableLabelAt(int x, int y);

  // Where each visible label's text (and each list box with its lines)
  // lies on the canvas, by name.
  struct LabelText {
    std::string name;
    WebRect rect;
  };
  std::vector<LabelText> LabelTexts();
  // Where each visible rounded or elliptic figure lies on the canvas, by
  // name: the page's outlines of these are smoothed, the window's are not.
  std::vector<LabelText> RoundFigures();

  // The lines of a label's caption, laid out for its font and width; kept
  // until one of those changes.
  struct LabelLayout {
    frontend::LabelLayoutKey key;
    std::vector<std::string> lines;
    double scaleX = 1.0;  // narrows a stand-in face that runs wider than the label
    int height = 0;       // of the rectangle the label draws in
  };
  const LabelLayout& Layout(const TLabel& label);

 private:
  friend class WebPainter;
  // One control as the frame draws it, in drawing order: where it lies
  // (`full`) and what of it its parents leave visible (`rect`), and a copy
  // of everything its drawing reads, as bytes in the frame's state buffer.
  // Control pointers of an older frame are only compared, never followed.
  struct DrawnControl {
    const TControl* control;
    WebRect rect;
    std::size_t offset, length;
    WebRect full;
    ControlLook drawn;
    TColor parentColor;
    const TFont* parentFont;
  };
  struct DrawnScene {
    std::vector<DrawnControl> controls;
    std::string state;
  };
  WebRect PaintRect(const TControl& control);
  std::vector<LabelText> Visible(bool (*wanted)(const TControl&));
  void Describe(DrawnScene& scene);
  void DescribeChildren(DrawnScene& scene, const TWinControl& parent, int originX, int originY, const WebRect& clip,
                        TColor parentColor, const TFont& parentFont);
  std::vector<WebRect> ChangedRects(const DrawnScene& before, const DrawnScene& now);
  // The picture's id on the page, registered the first time it is drawn; -1 when it is no bitmap.
  int PictureId(const TPicture& picture, bool transparent);

  const TForm* form_;
  std::map<const TLabel*, LabelLayout> layouts_;
  std::map<std::pair<std::string, bool>, int> pictures_;
  int nextPicture_ = 0;
  DrawnScene drawn_, describing_;
  std::vector<WebRect> pending_;  // found changed, not yet drawn
  bool fresh_ = false;            // Refresh ran since the last paint
  // Scratch for comparing two frames, kept so a frame allocates little.
  std::vector<std::pair<const TControl*, std::size_t>> drawnOrder_;
  std::vector<char> matched_;
};

// The picture's pixels as rows, or nothing when its bytes are no bitmap
// the game's pictures are (uncompressed, 4, 8 or 24 bits a pixel).
// Each pixel a word whose bytes in memory are red, green, blue and alpha.
bool DecodeBitmap(const TPicture& picture, std::vector<std::uint32_t>& rgba, int& width, int& height);

}  // namespace vesk
