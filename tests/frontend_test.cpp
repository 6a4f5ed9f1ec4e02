// The layout and hit rules every front end shares, against a measure of
// five pixels a byte: lines, faces, label heights and what a point hits.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "frontend/Layout.h"
#include "platform/Controls.h"

namespace vesk::frontend {
namespace {

class FiveEach final : public ITextMeasure {
 public:
  int Advance(const std::string& text) const override { return 5 * static_cast<int>(text.size()); }
};

TEST(DisplayText, DropsAcceleratorMarksAndKeepsDoubledAmpersands) {
  const std::map<std::string, std::string> cases = {
      {"", ""},
      {"&File", "File"},
      {"a&&b", "a&b"},
      {"&&&x", "&x"},
      {"end&", "end"},
      {"&&", "&"},
      {"\xC3\xA9&t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
  };
  for (const auto& [caption, shown] : cases) EXPECT_EQ(DisplayText(caption), shown) << caption;
}

TEST(LayoutLines, BreaksAtLineEndsAndBetweenWordsThatDoNotFit) {
  struct Case {
    std::string text;
    int width;
    bool wrap;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", 100, false, {""}},
      {"", 100, true, {""}},
      {"a\r\nb\rc\nd", 100, false, {"a", "b", "c", "d"}},
      {"\n", 100, false, {"", ""}},
      {"one two three", 100, false, {"one two three"}},
      {"one two three", 35, true, {"one two", "three"}},
      {"one two three", 34, true, {"one", "two", "three"}},
      {"a  b ", 100, true, {"a b"}},
      {"unbreakable word", 10, true, {"unbreakable", "word"}},
      {"a b\r\n\r\nc d", 15, true, {"a b", "", "c d"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LayoutLines(c.text, FiveEach(), c.width, c.wrap), c.lines) << c.text << " at " << c.width;
}

TEST(ChooseFace, GivesEachNamedFaceItsStandInAndLinePitch) {
  struct Case {
    const char* name;
    int height;
    bool bold, strike;
    Face face;
    int pixels, ascent, descent;
    bool scalable;
  };
  const Case cases[] = {
      {"MS Sans Serif", 11, false, true, Face::SansStrike, 13, 11, 2, false},
      {"ms sans serif", -11, false, true, Face::SansStrike, 13, 11, 2, false},
      {"MS Sans Serif", 11, false, false, Face::Sans, 11, 11, 2, true},
      {"MS Sans Serif", 11, true, true, Face::Sans, 11, 11, 2, true},
      {"MS Sans Serif", 0, false, false, Face::Sans, 11, 11, 2, true},
      {"MS Sans Serif", 32, false, true, Face::Sans, 32, 30, 7, true},
      {"MS Sans Serif", -16, false, true, Face::Sans, 16, 16, 4, true},
      {"MS Sans Serif", 20, false, true, Face::Sans, 20, 20, 4, true},
      {"Tahoma", 20, true, true, Face::Tahoma, 20, 20, 4, true},
      {"Impact", 24, false, true, Face::Impact, 24, 24, 5, true},
      {"Courier", 10, false, true, Face::Named, 10, 10, 2, true},
  };
  for (const Case& c : cases) {
    TFont font;
    font.Name = c.name;
    font.Height = c.height;
    font.Bold = c.bold;
    const FaceChoice face = ChooseFace(font, c.strike);
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.height));
    EXPECT_EQ(face.face, c.face);
    EXPECT_EQ(face.pixels, c.pixels);
    EXPECT_EQ(face.bold, c.bold);
    EXPECT_EQ(face.ascent, c.ascent);
    EXPECT_EQ(face.descent, c.descent);
    EXPECT_EQ(face.scalable, c.scalable);
  }
}

TEST(CentredBaseline, PutsTheLineInTheMiddleOfTheRow) {
  FaceChoice face;
  face.ascent = 11;
  face.descent = 2;
  EXPECT_EQ(CentredBaseline(4, 13, face), 15);
  EXPECT_EQ(CentredBaseline(0, 20, face), 14);
  EXPECT_EQ(CentredBaseline(0, 10, face), 10);
}

class Scene : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = new TForm(nullptr);
    form_->SetClientSize(100, 80);
  }
  void TearDown() override { form_->Destroy(); }

  TLabel* Label(TWinControl* parent, int left, int top, int width, int height) {
    auto* label = new TLabel(form_);
    label->SetParent(parent);
    label->SetBounds(left, top, width, height);
    return label;
  }

  TForm* form_ = nullptr;
};

TEST_F(Scene, ALabelIsLaidOutAgainWhenWhatItsLinesDependOnChanges) {
  TLabel* label = Label(form_, 0, 0, 40, 10);
  label->SetCaption("one");
  LabelLayoutKey key;
  EXPECT_FALSE(key.Matches(*label));
  key.Take(*label);
  EXPECT_TRUE(key.Matches(*label));
  label->SetLeft(30);
  EXPECT_TRUE(key.Matches(*label)) << "where it lies does not change its lines";
  label->SetCaption("two");
  EXPECT_FALSE(key.Matches(*label));
  key.Take(*label);
  label->SetWidth(41);
  EXPECT_FALSE(key.Matches(*label));
  key.Take(*label);
  label->SetWordWrap(true);
  EXPECT_FALSE(key.Matches(*label));
  key.Take(*label);
  TFont font = label->Font();
  font.Bold = !font.Bold;
  label->SetFont(font);
  EXPECT_FALSE(key.Matches(*label));
}

TEST_F(Scene, OnlyAnAutoSizedWrappedLabelGrowsAndANarrowLineIsNotStretched) {
  TLabel* label = Label(form_, 0, 0, 20, 10);
  label->SetAutoSize(true);
  label->SetWordWrap(false);
  EXPECT_EQ(LabelHeight(*label, 3, 13), 10);
  EXPECT_EQ(FittingStretch(*label, {"abcdefgh"}, FiveEach()), 50);
  EXPECT_EQ(FittingStretch(*label, {"abcdef"}, FiveEach()), 66);
  EXPECT_EQ(FittingStretch(*label, {"ab", "abcd"}, FiveEach()), 100);
  label->SetWordWrap(true);
  EXPECT_EQ(LabelHeight(*label, 3, 13), 39);
  EXPECT_EQ(LabelHeight(*label, 0, 13), 10);
  EXPECT_EQ(FittingStretch(*label, {"abcdefgh"}, FiveEach()), 100);
  label->SetAutoSize(false);
  EXPECT_EQ(LabelHeight(*label, 3, 13), 10);
  EXPECT_EQ(FittingStretch(*label, {"abcdefgh"}, FiveEach()), 100);
}

// Labels take clicks as tall as the test says they were laid out.
class Heights final : public ILabelHeights {
 public:
  int HeightOf(const TLabel& label) override {
    const auto it = heights.find(&label);
    return it == heights.end() ? label.Height() : it->second;
  }
  std::map<const TLabel*, int> heights;
};

TEST_F(Scene, APointHitsTheTopMostControlThatTakesIt) {
  auto* panel = new TPanel(form_);
  panel->SetParent(form_);
  panel->SetBounds(10, 10, 50, 50);
  panel->SetBorderStyle(TBorderStyle::bsSingle);
  TLabel* inPanel = Label(panel, 5, 5, 20, 10);
  inPanel->OnClick = TNotifyEvent("Clicked", [](TObject*) {});
  TLabel* grown = Label(form_, 70, 0, 20, 10);
  grown->OnClick = TNotifyEvent("Clicked", [](TObject*) {});
  TLabel* silent = Label(form_, 70, 40, 20, 10);
  TLabel* below = Label(form_, 0, 65, 30, 10);
  TLabel* above = Label(form_, 20, 65, 30, 10);
  TLabel* disabled = Label(form_, 60, 65, 30, 10);
  disabled->Enabled = false;
  TLabel* hidden = Label(form_, 0, 0, 5, 5);
  hidden->SetVisible(false);
  TLabel* backwards = Label(form_, 95, 30, -20, 10);
  backwards->OnClick = TNotifyEvent("Clicked", [](TObject*) {});
  // Its right edge lies beyond what 32 bits hold.
  TLabel* wide = Label(form_, 10, 76, std::numeric_limits<std::int32_t>::max(), 4);
  Heights heights;
  heights.heights[grown] = 30;

  struct Case {
    int x, y;
    const TControl* hit;
    bool clickable;
  };
  const Case cases[] = {
      {-1, 0, nullptr, false}, {100, 0, nullptr, false}, {0, 80, nullptr, false}, {1, 1, form_, false},
      {10, 10, panel, false},  {16, 16, inPanel, true},  {15, 16, panel, false},  {35, 25, inPanel, true},
      {36, 25, panel, false},  {59, 59, panel, false},   {60, 60, form_, false},  {70, 29, grown, true},
      {70, 30, form_, false},  {89, 45, silent, false},  {10, 70, below, false},  {25, 70, above, false},
      {65, 70, form_, false},  {80, 35, form_, false},   {99, 5, form_, false},   {99, 77, wide, false},
      {0, 74, below, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(ControlAt(*form_, c.x, c.y, heights), c.hit);
    EXPECT_EQ(ClickableLabelAt(*form_, c.x, c.y, heights), c.clickable ? c.hit : nullptr);
  }
}

}  // namespace
}  // namespace vesk::frontend
