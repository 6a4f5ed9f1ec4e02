// Draws the form's controls into the page's canvas, as the window draws them.
//
// The canvas holds the scene at 1:1, one canvas pixel per client pixel (the
// page scales it by whole factors, nearest neighbour). As in the window,
// the scene keeps what every visible control's drawing reads, follows the
// controls' change notices, and draws the canvas again, at the next paint,
// only where that differs from the last look (a control changed, appeared,
// went, or now lies above one it lay below). The scene reads the
// model and never changes it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "frontend/KeptFrame.h"
#include "frontend/Layout.h"
#include "platform/Classes.h"
#include "platform/ControlLook.h"
#include "platform/Controls.h"

namespace vesk {

using WebRect = frontend::Rect;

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
  // How often a look has described the whole scene: a change its control
  // tells alone is followed from that control.
  std::uint64_t WholeDescriptions() const { return kept_.WholeDescriptions(); }
  // Forgets the last frame: the next paint draws everything.
  void Invalidate() {
    kept_.Forget();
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
  std::vector<LabelText> Visible(bool (*wanted)(const TControl&));
  // Labels are drawn and take clicks as the scene laid them out.
  class LaidOutHeights final : public frontend::ILabelHeights {
   public:
    explicit LaidOutHeights(WebScene& scene) : scene_(scene) {}
    int HeightOf(const TLabel& label) override { return scene_.Layout(label).height; }

   private:
    WebScene& scene_;
  };
  // The picture's id on the page, registered the first time it is drawn; -1 when it is no bitmap.
  int PictureId(const TPicture& picture, bool transparent);

  const TForm* form_;
  std::map<const TLabel*, LabelLayout> layouts_;
  std::map<std::pair<std::string, bool>, int> pictures_;
  int nextPicture_ = 0;
  LaidOutHeights heights_{*this};
  frontend::KeptFrame kept_{heights_};
  std::vector<WebRect> changed_;  // scratch for one refresh
  std::vector<WebRect> pending_;  // found changed, not yet drawn
  bool fresh_ = false;            // Refresh ran since the last paint
};

// The picture's pixels as rows, or nothing when its bytes are no bitmap
// the game's pictures are (uncompressed, 4, 8 or 24 bits a pixel).
// Each pixel a word whose bytes in memory are red, green, blue and alpha.
bool DecodeBitmap(const TPicture& picture, std::vector<std::uint32_t>& rgba, int& width, int& height);

}  // namespace vesk
