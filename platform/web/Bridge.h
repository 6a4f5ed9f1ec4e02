// The page's side of the browser backend: what the C++ side asks of the
// page's script (platform/web/page.js), one call each. Only this pair of
// files knows that the other side is JavaScript.
//
// Coordinates are canvas pixels of the scene (693 x 700 for the game), one
// per client pixel of the window; colours are 0x00BBGGRR as the platform
// stores them, already resolved. A clip rectangle bounds what a call may
// touch; fills the C++ side has clipped itself pass none.
#pragma once

#include <cstdint>
#include <string>

namespace vesk::page {

struct Clip {
  int x, y, w, h;
};

void FillRect(int x, int y, int w, int h, std::int32_t rgb);
// An 8 x 8 hatch (the brush style's number) in the colour over what lies below,
// aligned to the canvas so neighbouring shapes continue it.
void HatchRect(int x, int y, int w, int h, int style, std::int32_t rgb);
// Registers a picture's pixels (RGBA, row by row) under `id`.
void DefineImage(int id, const std::uint8_t* rgba, int w, int h);
// Draws the whole picture into the rectangle, nearest neighbour.
void DrawImage(int id, int x, int y, int w, int h, const Clip& clip);
// A rounded rectangle (radius > 0) or an ellipse (radius < 0) inside the
// rectangle, pen centred half a pen width inside it.
void DrawFigure(double x, double y, double w, double h, double radius, int penWidth, int penStyle, std::int32_t penRgb,
                int brushStyle, std::int32_t brushRgb, const Clip& clip);
// `font` is a CSS font; `scaleX` narrows a face that runs wider than its label.
void DrawText(const std::string& font, int x, int baseline, const std::string& text, std::int32_t rgb, double scaleX,
              const Clip& clip);
double MeasureText(const std::string& font, const std::string& text);

// The real time in milliseconds (the page's monotonic clock), and the wall clock in seconds.
double Now();
std::int64_t WallSeconds();
// Calls the clock entry after `milliseconds` (replacing any earlier call); < 0 cancels.
void ArmClock(double milliseconds);
// Asks for the paint entry at the next frame.
void RequestPaint();
void SetHandCursor(bool hand);

// Boxes: kind 0 message, 1 input, 2 Yes/No. Several may be open, the last
// one on top. Wait returns true once the top box is answered, false when
// `timeout` milliseconds (< 0: none) passed first.
enum class BoxKind { Message = 0, Input = 1, Confirm = 2, Error = 3 };
void OpenBox(BoxKind kind, const std::string& caption, const std::string& prompt, const std::string& value);
bool WaitBox(double timeout);
// The top box's answer: OK/Yes true, Cancel/No/closed false; its edit text.
bool BoxAccepted();
std::string BoxText();
// Shows a scripted answer in the top box before it closes.
void ShowBoxAnswer(const std::string& text, bool accepted);
void CloseBox();

// Lets the page run (draw, take events) for `milliseconds`; the game's
// state stays as it is meanwhile.
void Sleep(double milliseconds);

}  // namespace vesk::page
