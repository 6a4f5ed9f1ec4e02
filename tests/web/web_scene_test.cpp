// The page's scene, off the browser: its calls go to a canvas in memory.
// After every command of a game played by vesk-sim, the canvas drawn again
// only where something changed must equal a whole drawing of the same
// scene; and the drawing keeps to each control's clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/web/Bridge.h"
#include "platform/web/WebScene.h"
#include "tools/sim/Simulator.h"

namespace vesk {
namespace {

// A canvas of the scene's size; every call of the page's side paints into it.
struct Canvas {
  static constexpr int kWidth = 693, kHeight = 700;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kWidth * kHeight, 0xDEADBEEF);
  std::map<int, std::pair<std::vector<std::uint8_t>, std::pair<int, int>>> images;
  int calls = 0;

  void Set(int x, int y, std::uint32_t value) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) pixels[std::size_t(y) * kWidth + std::size_t(x)] = value;
  }
  // Calls `paint` for every pixel of the rectangle within the clip.
  template <class Paint>
  void Each(int x, int y, int w, int h, const page::Clip& clip, Paint paint) {
    const int left = std::max(x, clip.x), top = std::max(y, clip.y);
    const int right = std::min(x + w, clip.x + clip.w), bottom = std::min(y + h, clip.y + clip.h);
    for (int py = top; py < bottom; ++py)
      for (int px = left; px < right; ++px) paint(px, py);
  }
};

Canvas* canvas = nullptr;
constexpr page::Clip kNoClip{-100000, -100000, 200000, 200000};

std::uint32_t Mix(const std::string& text, std::uint32_t seed) {
  std::uint32_t hash = seed * 16777619u ^ 2166136261u;
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

}  // namespace

// The page's side, as the scene calls it.
namespace page {

void FillRect(int x, int y, int w, int h, std::int32_t rgb) {
  ++canvas->calls;
  canvas->Each(x, y, w, h, kNoClip, [&](int px, int py) { canvas->Set(px, py, std::uint32_t(rgb)); });
}

void HatchRect(int x, int y, int w, int h, int style, std::int32_t rgb) {
  ++canvas->calls;
  canvas->Each(x, y, w, h, kNoClip, [&](int px, int py) {
    const int tx = px % 8, ty = py % 8;
    const bool set[] = {
        false, false, ty == 0, tx == 0, tx == ty, tx + ty == 7, ty == 0 || tx == 0, tx == ty || tx + ty == 7};
    if (set[style]) canvas->Set(px, py, std::uint32_t(rgb));
  });
}

void DefineImage(int id, const std::uint8_t* rgba, int w, int h) {
  canvas->images[id] = {std::vector<std::uint8_t>(rgba, rgba + std::size_t(w) * std::size_t(h) * 4), {w, h}};
}

void DrawImage(int id, int x, int y, int w, int h, const Clip& clip) {
  ++canvas->calls;
  const auto& [bytes, size] = canvas->images.at(id);
  canvas->Each(x, y, w, h, clip, [&](int px, int py) {
    const std::size_t at =
        (std::size_t((py - y) * size.second / h) * std::size_t(size.first) + std::size_t((px - x) * size.first / w)) *
        4;
    if (bytes[at + 3] != 0) canvas->Set(px, py, bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16);
  });
}

void DrawFigure(double x, double y, double w, double h, double, int, int, std::int32_t penRgb, int, std::int32_t,
                const Clip& clip) {
  ++canvas->calls;
  canvas->Each(int(x), int(y), int(w), int(h), clip,
               [&](int px, int py) { canvas->Set(px, py, ~std::uint32_t(penRgb)); });
}

void DrawText(const std::string& font, int x, int baseline, const std::string& text, std::int32_t rgb, double scaleX,
              const Clip& clip) {
  ++canvas->calls;
  const std::uint32_t ink = Mix(font + text, std::uint32_t(rgb));
  const int width = static_cast<int>(MeasureText(font, text) * scaleX);
  canvas->Each(x, baseline - 9, width, 11, clip, [&](int px, int py) {
    if ((px + py) % 3 == 0) canvas->Set(px, py, ink);
  });
}

double MeasureText(const std::string& font, const std::string& text) {
  return static_cast<double>(text.size()) * (font.find("bold") == 0 ? 7.0 : 6.0);
}

}  // namespace page

namespace {

// Hands vesk-sim its script one line at a time, and calls `before` each
// time it asks for the next line: between two commands.
class LineByLine final : public std::streambuf {
 public:
  LineByLine(std::string text, std::function<void()> before) : text_(std::move(text)), before_(std::move(before)) {}

 protected:
  int_type underflow() override {
    if (at_ >= text_.size()) return traits_type::eof();
    before_();
    const std::size_t end = std::min(text_.find('\n', at_), text_.size() - 1) + 1;
    line_ = text_.substr(at_, end - at_);
    at_ = end;
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(line_[0]);
  }

 private:
  std::string text_, line_;
  std::size_t at_ = 0;
  std::function<void()> before_;
};

std::string ReadScript(const std::string& name) {
  std::ifstream file(std::string(VESK_SCRIPT_DIR) + "/" + name);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct Played {
  const char* script;
  std::int64_t seed;
};

class KeptFrame : public testing::TestWithParam<Played> {};

// Plays the script, comparing the kept frame with a whole drawing. With
// `looksPerPaint` 0 each paint finds the changes itself; otherwise the scene
// is looked at after every command (as the page does once the game changed
// something), and painted after every `looksPerPaint` of them.
void PlayComparingFrames(const Played& played, int looksPerPaint) {
  Canvas kept, whole;
  const Simulator* simulator = nullptr;
  std::unique_ptr<WebScene> scene;
  int frames = 0, drawnAgain = 0, looks = 0;
  const auto check = [&] {
    if (!simulator || !simulator->Form()) return;
    if (!scene) scene = std::make_unique<WebScene>(*simulator->Form());
    if (looksPerPaint > 0) {
      scene->Refresh();
      if (++looks % looksPerPaint != 0) return;
    }
    canvas = &kept;
    const WebRect area = scene->Paint();
    if (!area.Empty()) ++drawnAgain;
    whole = Canvas();
    canvas = &whole;
    WebScene fresh(*simulator->Form());
    fresh.Paint();
    ++frames;
    ASSERT_TRUE(kept.pixels == whole.pixels) << "frame " << frames << " differs from a whole drawing";
  };
  LineByLine lines(ReadScript(played.script), check);
  std::istream script(&lines);
  std::ostringstream out, err;
  Simulator sim(script, out, err, played.seed);
  simulator = &sim;
  EXPECT_EQ(sim.Run(), Simulator::Ok) << err.str();
  check();
  // A step's change is told by the controls it changed and followed from them.
  ASSERT_TRUE(scene);
  EXPECT_LT(scene->WholeDescriptions(), static_cast<std::uint64_t>(frames + looks) / 2)
      << "most changes were found by describing the whole scene";
  scene.reset();
  EXPECT_GT(frames, 10);
  // Most commands change something; some (prints, waits with no key held) do not.
  EXPECT_GT(drawnAgain, 5);
  EXPECT_LT(drawnAgain, frames);
  canvas = nullptr;
}

TEST_P(KeptFrame, EqualsAWholeDrawingAfterEveryCommand) { PlayComparingFrames(GetParam(), 0); }

TEST_P(KeptFrame, EqualsAWholeDrawingWhenEveryChangeIsLookedAtBeforeThePaint) {
  PlayComparingFrames(GetParam(), 1);
  PlayComparingFrames(GetParam(), 2);
}

INSTANTIATE_TEST_SUITE_P(Scripts, KeptFrame,
                         testing::Values(Played{"played_level3.vsim", 7}, Played{"level1.vsim", 1},
                                         Played{"level4.vsim", 14}, Played{"beginner.vsim", 8}),
                         [](const testing::TestParamInfo<Played>& info) {
                           std::string name = info.param.script;
                           return name.substr(0, name.find('.'));
                         });

TEST(KeptFrame, DrawsNothingWhenNothingChanged) {
  std::istringstream script("");
  std::ostringstream out, err;
  Simulator sim(script, out, err, 1);
  ASSERT_EQ(sim.Run(), Simulator::Ok);
  Canvas first;
  canvas = &first;
  WebScene scene(*sim.Form());
  const WebRect all = scene.Paint();
  EXPECT_EQ(all, (WebRect{0, 0, Canvas::kWidth, Canvas::kHeight}));
  const int calls = first.calls;
  EXPECT_TRUE(scene.Paint().Empty());
  EXPECT_EQ(first.calls, calls);
  canvas = nullptr;
}

TEST(WebRectArithmetic, IntersectsAndUnites) {
  struct Case {
    WebRect a, b, meet, join;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {}, {0, 0, 15, 10}},
      {{2, 3, 4, 5}, {2, 3, 4, 5}, {2, 3, 4, 5}, {2, 3, 4, 5}},
      {{0, 0, 0, 0}, {1, 1, 2, 2}, {}, {1, 1, 2, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.Intersected(c.b), c.meet);
    EXPECT_EQ(c.a.United(c.b), c.join);
  }
}

}  // namespace
}  // namespace vesk
