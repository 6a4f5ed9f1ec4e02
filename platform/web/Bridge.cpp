/*
 * Carries drawing, text measuring, timing and message box calls from C++ to JavaScript in the
 * page. The EM_JS blocks define C functions with JavaScript bodies, and the functions in
 * vesk::page wrap them, turning strings, enums, flags and clip rectangles into the plain numbers
 * and pointers that can cross. Strings travel as pointers to zero-terminated UTF-8 and are decoded
 * inside the call. Most calls return at once, but WaitBox and Sleep suspend the C++ stack while
 * the browser goes on running.
 */
#include "platform/web/Bridge.h"

#include <emscripten.h>

#include <cstdlib>

// Every call lands in the page's `Module.vesk` (platform/web/page.js).

// clang-format off
EM_JS(void, vesk_fill_rect, (int x, int y, int w, int h, int rgb), {
  Module.vesk.fillRect(x, y, w, h, rgb);
});
EM_JS(void, vesk_hatch_rect, (int x, int y, int w, int h, int style, int rgb), {
  Module.vesk.hatchRect(x, y, w, h, style, rgb);
});
// The page gets a view of the module's memory, not a copy: four bytes a pixel, so a 2 x 2 image
// spans 16 bytes. The view follows later writes to that memory and can be detached when the memory
// grows, so pixels needed after the call must be copied during it.
EM_JS(void, vesk_define_image, (int id, const void* rgba, int w, int h), {
  Module.vesk.defineImage(id, HEAPU8.subarray(rgba, rgba + w * h * 4), w, h);
});
// The last four numbers are the clip rectangle, spread out because a C++ struct does not arrive in
// JavaScript as an object.
EM_JS(void, vesk_draw_image, (int id, int x, int y, int w, int h, int cx, int cy, int cw, int ch), {
  Module.vesk.drawImage(id, x, y, w, h, cx, cy, cw, ch);
});
EM_JS(void, vesk_draw_figure, (double x, double y, double w, double h, double radius, int penWidth, int penStyle,
                               int penRgb, int brushStyle, int brushRgb, int cx, int cy, int cw, int ch), {
  Module.vesk.drawFigure(x, y, w, h, radius, penWidth, penStyle, penRgb, brushStyle, brushRgb, cx, cy, cw, ch);
});
EM_JS(void, vesk_draw_text, (const char* font, int x, int baseline, const char* text, int rgb, double scaleX,
                             int cx, int cy, int cw, int ch), {
  Module.vesk.drawText(UTF8ToString(font), x, baseline, UTF8ToString(text), rgb, scaleX, cx, cy, cw, ch);
});
EM_JS(double, vesk_measure_text, (const char* font, const char* text), {
  return Module.vesk.measureText(UTF8ToString(font), UTF8ToString(text));
});
// Milliseconds on a clock that never runs backwards, so it suits measuring intervals. Changes to
// the system's time do not affect it.
EM_JS(double, vesk_now, (), { return performance.now(); });
// Whole seconds since the Unix epoch: 1500 ms becomes 1. A double carries them exactly, and no
// 64-bit integer has to cross the boundary.
EM_JS(double, vesk_wall_seconds, (), { return Math.floor(Date.now() / 1000); });
EM_JS(void, vesk_arm_clock, (double milliseconds), { Module.vesk.armClock(milliseconds); });
EM_JS(void, vesk_request_paint, (), { Module.vesk.requestPaint(); });
EM_JS(void, vesk_set_hand_cursor, (int hand), { Module.vesk.setHandCursor(hand != 0); });
EM_JS(void, vesk_open_box, (int kind, const char* caption, const char* prompt, const char* value), {
  Module.vesk.openBox(kind, UTF8ToString(caption), UTF8ToString(prompt), UTF8ToString(value));
});
// The two waits. With JSPI the page hands them to the module as suspending
// imports, which give the module the promise's value; with ASYNCIFY the
// module puts its stack aside itself.
#if VESK_WEB_JSPI
EM_JS(int, vesk_wait_box, (double timeout), {
  return Module.vesk.waitBox(timeout);
});
// The promise has to be returned although the function is declared void, because the suspending
// import waits on it. Without the return the sleep would end at once.
EM_JS(void, vesk_sleep, (double milliseconds), {
  return new Promise(resolve => setTimeout(resolve, Math.max(0, milliseconds)));
});
#else
EM_ASYNC_JS(int, vesk_wait_box, (double timeout), {
  return await Module.vesk.waitBox(timeout);
});
// A negative time counts as 0, which still gives the browser a turn before the module goes on.
EM_ASYNC_JS(void, vesk_sleep, (double milliseconds), {
  await new Promise(resolve => setTimeout(resolve, Math.max(0, milliseconds)));
});
#endif
EM_JS(int, vesk_box_accepted, (), { return Module.vesk.boxAccepted() ? 1 : 0; });
// The buffer is allocated on the module's heap and belongs to the caller, which must free it. The
// size is counted in UTF-8 bytes plus the terminator, not in characters: "é" needs 3.
EM_JS(char*, vesk_box_text, (), {
  const text = Module.vesk.boxText();
  const size = lengthBytesUTF8(text) + 1;
  const at = _malloc(size);
  stringToUTF8(text, at, size);
  return at;
});
EM_JS(void, vesk_show_box_answer, (const char* text, int accepted), {
  Module.vesk.showBoxAnswer(UTF8ToString(text), accepted != 0);
});
EM_JS(void, vesk_close_box, (), { Module.vesk.closeBox(); });
// clang-format on

namespace vesk::page {

void FillRect(int x, int y, int w, int h, std::int32_t rgb) { vesk_fill_rect(x, y, w, h, rgb); }
void HatchRect(int x, int y, int w, int h, int style, std::int32_t rgb) { vesk_hatch_rect(x, y, w, h, style, rgb); }
void DefineImage(int id, const std::uint8_t* rgba, int w, int h) { vesk_define_image(id, rgba, w, h); }
void DrawImage(int id, int x, int y, int w, int h, const Clip& clip) {
  vesk_draw_image(id, x, y, w, h, clip.x, clip.y, clip.w, clip.h);
}
void DrawFigure(double x, double y, double w, double h, double radius, int penWidth, int penStyle, std::int32_t penRgb,
                int brushStyle, std::int32_t brushRgb, const Clip& clip) {
  vesk_draw_figure(x, y, w, h, radius, penWidth, penStyle, penRgb, brushStyle, brushRgb, clip.x, clip.y, clip.w,
                   clip.h);
}
// The c_str pointers stay valid until the call returns, and both strings are decoded before that.
// A zero byte inside a string would end it early.
void DrawText(const std::string& font, int x, int baseline, const std::string& text, std::int32_t rgb, double scaleX,
              const Clip& clip) {
  vesk_draw_text(font.c_str(), x, baseline, text.c_str(), rgb, scaleX, clip.x, clip.y, clip.w, clip.h);
}
double MeasureText(const std::string& font, const std::string& text) {
  return vesk_measure_text(font.c_str(), text.c_str());
}
double Now() { return vesk_now(); }
// The value is already whole, so the cast drops nothing.
std::int64_t WallSeconds() { return static_cast<std::int64_t>(vesk_wall_seconds()); }
void ArmClock(double milliseconds) { vesk_arm_clock(milliseconds); }
void RequestPaint() { vesk_request_paint(); }
void SetHandCursor(bool hand) { vesk_set_hand_cursor(hand ? 1 : 0); }
// The box kind crosses as its bare number, so the values of BoxKind and those the page expects
// must change together.
void OpenBox(BoxKind kind, const std::string& caption, const std::string& prompt, const std::string& value) {
  vesk_open_box(static_cast<int>(kind), caption.c_str(), prompt.c_str(), value.c_str());
}
// Other page events can run while this waits, so state they can change should be read again
// afterwards.
bool WaitBox(double timeout) { return vesk_wait_box(timeout) != 0; }
bool BoxAccepted() { return vesk_box_accepted() != 0; }
// Copies the text before releasing the buffer that vesk_box_text allocated. std::free matches the
// _malloc used there.
std::string BoxText() {
  char* text = vesk_box_text();
  std::string copy(text);
  std::free(text);
  return copy;
}
void ShowBoxAnswer(const std::string& text, bool accepted) { vesk_show_box_answer(text.c_str(), accepted ? 1 : 0); }
void CloseBox() { vesk_close_box(); }
// Suspends the module instead of spinning, so the page can still paint and take input meanwhile.
void Sleep(double milliseconds) { vesk_sleep(milliseconds); }

}  // namespace vesk::page
