// The layout and hit rules every front end shares, against a measure of
// five pixels a byte: lines, faces, label heights, what a point hits and
// where a kept frame changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BitmapBytes.h"
#include "frontend/Bitmap.h"
#include "frontend/KeptFrame.h"
#include "frontend/Layout.h"
#include "platform/Controls.h"

namespace vesk::frontend {
namespace {

// A fixed width lets the expected breaks and percentages below be worked out without a font: "one
// two" is 7 bytes, so 35 pixels. A letter of two bytes counts as ten.
class FiveEach final : public ITextMeasure {
 public:
  int Advance(const std::string& text) const override { return 5 * static_cast<int>(text.size()); }
};

TEST(DisplayText, DropsAcceleratorMarksAndKeepsDoubledAmpersands) {
  // Marks are read from the left in pairs: in "&&&x" the first two make one shown ampersand and
  // the third is a mark that goes, leaving "&x". A mark with nothing after it goes too, and the
  // bytes of a UTF-8 letter beside a mark pass through unchanged.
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
  // A carriage return with its line feed is one break, and either alone is also one. Empty text
  // still gives one empty line. A line may fill the width exactly: "one two" is 35, so it stays
  // whole at 35 and splits at 34. When wrapping, runs of spaces shrink to one and trailing ones
  // go, blank lines stay, and a word wider than the label gets its own line uncut.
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
  // The strike face needs all of these at once: the MS Sans Serif name in any letter case, a
  // height of 11 or -11, no bold, and a caller that allows strikes. Missing one gives the scalable
  // face. Height 0 is taken as 11 and a negative height by its size. Ascent and descent add up to
  // 13 for both faces at height 11, so the line pitch does not depend on which was chosen.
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
    // The strike flag is the caller's permission, not a demand: the bold and the 20-pixel rows
    // pass true and still expect a scalable face.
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
  // The spare height is halved above the line and the ascent added. 13 rows for a 13-pixel line
  // leave nothing, so 4 + 11 = 15; 20 rows leave 7, halved to 3, so 14. A row too short gives -3,
  // halved towards zero to -1, so the baseline is 10; rounding down would give 9.
  EXPECT_EQ(CentredBaseline(4, 13, face), 15);
  EXPECT_EQ(CentredBaseline(0, 20, face), 14);
  EXPECT_EQ(CentredBaseline(0, 10, face), 10);
}

// ---- Pictures ------------------------------------------------------------------

void Put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
  // Writes the lowest byte first whatever the machine's own byte order. There is no bounds check,
  // so the caller must have sized the vector to hold at + 3.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A 4-bit bitmap of one row: `palette` (0xRRGGBB) and one index a pixel.
std::vector<unsigned char> Bitmap4(const std::vector<std::uint32_t>& palette, const std::vector<unsigned>& indices) {
  // Rows are padded to whole groups of four bytes: three pixels need 12 bits, and (12 + 31) / 32 *
  // 4 gives 4 bytes.
  const std::size_t stride = (indices.size() * 4 + 31) / 32 * 4;
  // The two headers take 54 bytes and each palette entry four, so a palette of two puts the first
  // pixel byte at 62. The palette case below edits that very byte.
  const std::size_t pixels = 54 + palette.size() * 4;
  std::vector<unsigned char> bytes(pixels + stride, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(bytes, 10, static_cast<std::uint32_t>(pixels));
  Put32(bytes, 14, 40);
  Put32(bytes, 18, static_cast<std::uint32_t>(indices.size()));
  Put32(bytes, 22, 1);
  bytes[28] = 4;
  // The count matters because four bits can name 16 colours while fewer are stored; a reader has
  // to hold indices against it.
  Put32(bytes, 46, static_cast<std::uint32_t>(palette.size()));
  for (std::size_t i = 0; i < palette.size(); ++i) Put32(bytes, 54 + i * 4, palette[i]);
  // The left pixel of a pair sits in the high half of its byte, so the indices 1, 0, 1 become 0x10
  // and 0x10.
  for (std::size_t x = 0; x < indices.size(); ++x)
    bytes[pixels + x / 2] |= static_cast<unsigned char>(x % 2 ? indices[x] : indices[x] << 4);
  return bytes;
}

// The pixels (0xRRGGBB, top row first), or nothing when the rows do not decode.
std::optional<std::vector<std::uint32_t>> Decoded(const std::vector<unsigned char>& bytes, const BitmapShape& shape) {
  // The fill is a colour that no case expects, so a pixel the decoder skipped shows up as a
  // mismatch.
  std::vector<std::uint32_t> out(std::size_t(shape.width) * std::size_t(shape.height), 0xDEAD);
  const bool read = DecodeBitmapRows<std::uint32_t>(
      bytes.data(), shape, [&](int y) { return out.data() + std::size_t(y) * std::size_t(shape.width); },
      [](std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r << 16 | g << 8 | b; });
  // An index past the palette is found while rows are being decoded, when some pixels may already
  // be written, so the partial picture is dropped.
  if (!read) return std::nullopt;
  return out;
}

TEST(Bitmap, DecodesThePicturesTopRowFirstAndRefusesWhatItCannotRead) {
  using Edit = std::function<void(std::vector<unsigned char>&)>;
  // The colours are given in the file's row order, bottom row first. That is why the expected
  // pixels below start with the last three.
  const std::vector<unsigned char> wide = Bitmap24(3, {0x010203, 0x040506, 0x070809, 0xA0B0C0, 0xD0E0F0, 0x112233});
  const std::vector<unsigned char> indexed = Bitmap4({0x000000, 0xFF8000}, {1, 0, 1});
  // The bytes are held by reference, so the pictures must outlive the table; the loop edits a
  // copy, which keeps one case from spoiling the next.
  struct Case {
    const char* what;
    const std::vector<unsigned char>& bytes;
    Edit edit;
    BitmapKind kind;
    std::optional<std::vector<std::uint32_t>> pixels;
  };
  // Plain means the shape can be decoded, Broken that the file is of a readable kind but its data
  // do not fit, and Other that it is not a kind read here. The index case is still Plain because
  // 0x31 names entry 3 of a palette of two, which shows up at decoding. The top-down height is -2
  // when read as signed.
  const std::vector<Case> cases = {
      {"24 bits, rows padded", wide, nullptr, BitmapKind::Plain,
       std::vector<std::uint32_t>{0xA0B0C0, 0xD0E0F0, 0x112233, 0x010203, 0x040506, 0x070809}},
      {"4 bits, odd width", indexed, nullptr, BitmapKind::Plain, std::vector<std::uint32_t>{0xFF8000, 0, 0xFF8000}},
      {"an index past the palette", indexed, [](auto& b) { b[62] = 0x31; }, BitmapKind::Plain, std::nullopt},
      {"rows cut short", wide, [](auto& b) { b.pop_back(); }, BitmapKind::Broken, std::nullopt},
      {"palette cut short", indexed,
       [](auto& b) {
         Put32(b, 46, 16);
         // Sixteen entries would end at 54 + 64 = 118, past the new end at 100, while the pixels
         // at 62 to 65 still fit. The palette is therefore the part that is short.
         b.resize(100);
       },
       BitmapKind::Broken, std::nullopt},
      {"pixels past the end", wide, [](auto& b) { Put32(b, 10, 4000); }, BitmapKind::Broken, std::nullopt},
      {"not a bitmap", wide, [](auto& b) { b[0] = 'X'; }, BitmapKind::Other, std::nullopt},
      {"too short for a header", wide, [](auto& b) { b.resize(53); }, BitmapKind::Other, std::nullopt},
      {"compressed", wide, [](auto& b) { Put32(b, 30, 1); }, BitmapKind::Other, std::nullopt},
      {"another header", wide, [](auto& b) { Put32(b, 14, 12); }, BitmapKind::Other, std::nullopt},
      {"16 bits", wide, [](auto& b) { b[28] = 16; }, BitmapKind::Other, std::nullopt},
      {"no width", wide, [](auto& b) { Put32(b, 18, 0); }, BitmapKind::Other, std::nullopt},
      {"top-down", wide, [](auto& b) { Put32(b, 22, 0xFFFFFFFE); }, BitmapKind::Other, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> bytes = c.bytes;
    if (c.edit) c.edit(bytes);
    BitmapShape shape;
    // This stops the test on a mismatch, since a shape that was not filled in must not size the
    // decoding buffer.
    ASSERT_EQ(ReadBitmapShape(bytes.data(), bytes.size(), shape), c.kind);
    if (c.kind == BitmapKind::Plain) {
      EXPECT_EQ(Decoded(bytes, shape), c.pixels);
    }
  }
  BitmapShape shape;
  EXPECT_EQ(ReadBitmapShape(nullptr, 0, shape), BitmapKind::Other);
}

class Scene : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = new TForm(nullptr);
    // The client area is 100 by 80, so the last point inside is (99, 79); the hit cases and the
    // pixel masks below count on it.
    form_->SetClientSize(100, 80);
  }
  void TearDown() override { form_->Destroy(); }

  TLabel* Label(TWinControl* parent, int left, int top, int width, int height) {
    // The form is the owner whatever the parent is, while the bounds are relative to the parent.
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
  // A key that has taken nothing matches no label, so a first layout is not skipped.
  EXPECT_FALSE(key.Matches(*label));
  key.Take(*label);
  EXPECT_TRUE(key.Matches(*label));
  label->SetLeft(30);
  EXPECT_TRUE(key.Matches(*label)) << "where it lies does not change its lines";
  label->SetCaption("two");
  EXPECT_FALSE(key.Matches(*label));
  // The key is taken again after each change, so the next mismatch can come from the next change
  // alone.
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
  // The stretch is a whole percentage of the widest line: 20 pixels of label for 40 of text is 50,
  // and for 30 is 66, rounded down. When the widest line just fills the label the answer is 100.
  // Wrapping on or auto-size off also gives 100, however long the line.
  EXPECT_EQ(FittingStretch(*label, {"abcdefgh"}, FiveEach()), 50);
  EXPECT_EQ(FittingStretch(*label, {"abcdef"}, FiveEach()), 66);
  EXPECT_EQ(FittingStretch(*label, {"ab", "abcd"}, FiveEach()), 100);
  label->SetWordWrap(true);
  // Three lines of 13 make 39. This needs both auto-size and wrapping, and with no lines the label
  // keeps its own height of 10.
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
    // Labels are looked up by address, and one without an entry counts as tall as its bounds, so a
    // test lists just those that grew.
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
  // The panel's single border moves its children in by one pixel: 10 + 1 + 5 puts this label's
  // corner at (16, 16), and (15, 16) still belongs to the panel.
  TLabel* inPanel = Label(panel, 5, 5, 20, 10);
  inPanel->OnClick = TNotifyEvent("Clicked", [](TObject*) {});
  TLabel* grown = Label(form_, 70, 0, 20, 10);
  grown->OnClick = TNotifyEvent("Clicked", [](TObject*) {});
  TLabel* silent = Label(form_, 70, 40, 20, 10);
  TLabel* below = Label(form_, 0, 65, 30, 10);
  // It shares columns 20 to 29 with the label before it. The later one lies on top, so (25, 70)
  // hits this one and (10, 70) the other.
  TLabel* above = Label(form_, 20, 65, 30, 10);
  TLabel* disabled = Label(form_, 60, 65, 30, 10);
  disabled->Enabled = false;
  TLabel* hidden = Label(form_, 0, 0, 5, 5);
  hidden->SetVisible(false);
  // A negative width covers nothing rather than the pixels to its left, so (80, 35) falls through
  // to the form.
  TLabel* backwards = Label(form_, 95, 30, -20, 10);
  backwards->OnClick = TNotifyEvent("Clicked", [](TObject*) {});
  // Its right edge lies beyond what 32 bits hold.
  TLabel* wide = Label(form_, 10, 76, std::numeric_limits<std::int32_t>::max(), 4);
  Heights heights;
  // Its bounds end at row 9, but it takes clicks down to row 29; row 30 is the form's again.
  heights.heights[grown] = 30;

  struct Case {
    int x, y;
    const TControl* hit;
    bool clickable;
  };
  // Left and top edges belong to a control, right and bottom edges do not: the label in the panel
  // covers 16 to 35 across and 16 to 25 down. Outside the form nothing is hit. Hidden and disabled
  // labels let the point through, while an enabled one without a click handler is hit but is not
  // clickable.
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

// ---- The kept frame ---------------------------------------------------------------

class AsBounds final : public ILabelHeights {
 public:
  int HeightOf(const TLabel& label) override { return label.Height(); }
};

// The scene's pixels some rectangles cover.
std::vector<char> Covered(const TForm& form, const std::vector<Rect>& rects) {
  // Turning rectangles into a pixel mask lets two lists be compared by the area they cover,
  // whatever their order, overlaps or splits.
  const int width = form.ClientWidth(), height = form.ClientHeight();
  std::vector<char> pixels(static_cast<std::size_t>(width * height), 0);
  for (const Rect& rect : rects) {
    // Clipping to the form keeps the index inside the vector when a rectangle reaches past an
    // edge.
    const Rect in = rect.Intersected({0, 0, width, height});
    for (int y = in.y; y < in.y + in.h; ++y)
      for (int x = in.x; x < in.x + in.w; ++x) pixels[static_cast<std::size_t>(y * width + x)] = 1;
  }
  return pixels;
}

std::string StateOf(const KeptFrame& frame, const KeptFrame::Entry& entry) {
  // The entries share one state string and each holds its slice of it, so an entry means something
  // only together with the frame it came from.
  return frame.State().substr(entry.offset, entry.length);
}

// An owned copy, needed because the next update changes the frame's entries and state string in
// place.
struct Described {
  std::vector<KeptFrame::Entry> entries;
  std::vector<std::string> states;
};

Described Copy(const KeptFrame& frame) {
  Described copy{frame.Entries(), {}};
  for (const KeptFrame::Entry& entry : frame.Entries()) copy.states.push_back(StateOf(frame, entry));
  return copy;
}

// Where a whole new description differs from the old one: each control that
// draws otherwise where it was and is, and each that came or went.
std::vector<Rect> Differences(const Described& before, const KeptFrame& now) {
  std::vector<Rect> differ;
  std::map<const TControl*, std::size_t> old;
  for (std::size_t i = 0; i < before.entries.size(); ++i) old[before.entries[i].control] = i;
  std::size_t last = 0;
  for (const KeptFrame::Entry& entry : now.Entries()) {
    const auto it = old.find(entry.control);
    if (it == old.end()) {
      differ.push_back(entry.rect);
      continue;
    }
    const KeptFrame::Entry& was = before.entries[it->second];
    // Controls present in both must keep their order. A changed order could alter pixels where two
    // overlap, which this comparison would not report.
    EXPECT_GE(it->second, last) << "no case changes the drawing order";
    last = it->second;
    if (!(was.rect == entry.rect) || before.states[it->second] != StateOf(now, entry)) {
      // Both places count: the old one must be painted over and the new one drawn.
      differ.push_back(was.rect);
      differ.push_back(entry.rect);
    }
    // Removing the matches leaves just the controls that went, whose old places are added after
    // the loop.
    old.erase(it);
  }
  for (const auto& [control, index] : old) differ.push_back(before.entries[index].rect);
  return differ;
}

class KeptFrameScene : public Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    form_->SetColor(clWhite);
    panel = Add<TPanel>(form_, 10, 10, 60, 50);
    panel->SetBorderStyle(TBorderStyle::bsSingle);
    panel->SetBevelOuter(TBevelCut::bvNone);
    // It lies at (16, 16) on the form. The panel shows its children in columns 11 to 68, so a left
    // of 50 cuts this shape off part way and a left of 80 puts it wholly outside.
    inner = Add<TShape>(panel, 5, 5, 20, 10);
    outer = Add<TShape>(form_, 70, 40, 20, 20);
    label = Label(form_, 0, 62, 50, 13);
    label->SetCaption("hi");
  }
  template <class T>
  T* Add(TWinControl* parent, int left, int top, int width, int height) {
    auto* control = new T(form_);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
  }

 public:
  // The form is protected in the base fixture; the case functions reach the scene from outside, so
  // they need this way in.
  TForm* Form() { return form_; }
  TPanel* panel = nullptr;
  TShape* inner = nullptr;
  TShape* outer = nullptr;
  TLabel* label = nullptr;
};

TEST_F(KeptFrameScene, ChangedRectanglesCoverExactlyWhatAWholeNewDescriptionDiffersIn) {
  struct Case {
    const char* what;
    std::function<void(KeptFrameScene&)> change;
    bool alone;  // followed from the controls told, with no whole description
  };
  // A change to a control that holds no others can be followed from that control alone. A holder's
  // colour or place also affects what lies in it, and hiding changes the set of entries, so these
  // need a whole description.
  const Case cases[] = {
      {"nothing", [](KeptFrameScene&) {}, true},
      {"a colour", [](KeptFrameScene& s) { s.inner->SetBrushColor(clRed); }, true},
      {"a move inside the panel", [](KeptFrameScene& s) { s.inner->SetLeft(30); }, true},
      {"a move partly out of the panel", [](KeptFrameScene& s) { s.inner->SetLeft(50); }, true},
      {"a move wholly out of the panel", [](KeptFrameScene& s) { s.inner->SetLeft(80); }, true},
      {"a caption", [](KeptFrameScene& s) { s.label->SetCaption("there"); }, true},
      {"two controls",
       [](KeptFrameScene& s) {
         s.outer->SetTop(0);
         s.inner->SetPenColor(clBlue);
       },
       true},
      {"a holder's colour", [](KeptFrameScene& s) { s.panel->SetColor(clBlack); }, false},
      {"a holder's move", [](KeptFrameScene& s) { s.panel->SetLeft(20); }, false},
      {"a control hidden", [](KeptFrameScene& s) { s.outer->SetVisible(false); }, false},
      {"the form's colour", [](KeptFrameScene& s) { s.Form()->SetColor(clBlack); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The test framework sets the fixture up once per test, so the scene is rebuilt here for each
    // case. The first teardown pairs with the framework's setup, and the last setup with its
    // teardown.
    TearDown();
    SetUp();
    AsBounds heights;
    KeptFrame kept(heights);
    std::vector<Rect> changed;
    // False means the form was described whole. With no earlier description to compare with, the
    // list stays empty; a later false, as for a hidden control, still comes with the rectangles
    // that changed.
    EXPECT_FALSE(kept.Update(*form_, false, changed));
    EXPECT_TRUE(changed.empty()) << "a frame described whole is drawn whole";
    // The copy has to be taken before the change, because the update below overwrites what the
    // frame holds.
    const Described before = Copy(kept);
    const std::uint64_t whole = kept.WholeDescriptions();
    c.change(*this);
    EXPECT_EQ(kept.Update(*form_, false, changed), c.alone);
    EXPECT_EQ(kept.WholeDescriptions(), whole + (c.alone ? 0 : 1));

    KeptFrame fresh(heights);
    std::vector<Rect> none;
    fresh.Update(*form_, true, none);
    // Equality works both ways: a missing pixel would leave stale drawing, and an extra one would
    // be needless repainting.
    EXPECT_TRUE(Covered(*form_, changed) == Covered(*form_, Differences(before, fresh)));
    // Moving the shape wholly out of the panel must still report something, namely the place it
    // left.
    EXPECT_EQ(c.what == std::string("nothing"), changed.empty());
    // What it kept is what a whole description finds now.
    ASSERT_EQ(kept.Entries().size(), fresh.Entries().size());
    for (std::size_t i = 0; i < fresh.Entries().size(); ++i) {
      const KeptFrame::Entry &a = kept.Entries()[i], &b = fresh.Entries()[i];
      EXPECT_EQ(a.control, b.control) << i;
      EXPECT_EQ(a.rect, b.rect) << i;
      EXPECT_EQ(a.full, b.full) << i;
      EXPECT_EQ(a.parentColor, b.parentColor) << i;
      // The slices are compared, not their offsets, so the two frames may lay out their state
      // strings differently.
      EXPECT_EQ(StateOf(kept, a), StateOf(fresh, b)) << i;
    }
  }
}

TEST(MergeOverlaps, JoinsOverlappingRectanglesUntilNoneOverlap) {
  struct Case {
    std::vector<Rect> rects, merged;
  };
  // Two overlapping rectangles become the smallest one around both. In the last case the first two
  // share pixel (3, 3) and join to 7 by 7, which then covers column 6 of the third, giving 8 by 7.
  // The third overlaps neither of the first two as given, so one pass over the original pairs
  // would miss it.
  const Case cases[] = {
      {{}, {}},
      {{{0, 0, 10, 10}, {20, 0, 5, 5}}, {{0, 0, 10, 10}, {20, 0, 5, 5}}},
      {{{0, 0, 10, 10}, {10, 0, 5, 5}}, {{0, 0, 10, 10}, {10, 0, 5, 5}}},  // touching is no overlap
      {{{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
      // The union of the first two reaches the third.
      {{{0, 0, 4, 4}, {3, 3, 4, 4}, {6, 0, 2, 2}}, {{0, 0, 8, 7}}},
  };
  for (const Case& c : cases) {
    std::vector<Rect> rects = c.rects;
    MergeOverlaps(rects);
    EXPECT_EQ(rects, c.merged) << c.rects.size();
  }
}

}  // namespace
}  // namespace vesk::frontend
