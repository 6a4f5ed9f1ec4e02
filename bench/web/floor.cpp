// The floor of the page's figures: the least a program of the game's
// canvas size does to show a frame (the window's colour and the two status
// bars, plain canvas calls), and a changed region drawn the same plain way
// (its background and one 32 x 50 picture), timed by the page.
#include <emscripten.h>

// clang-format off
EM_JS(void, floor_frame, (), {
  const canvas = document.getElementById("scene");
  const ctx = canvas.getContext("2d", { alpha: false });
  ctx.fillStyle = "rgb(255,251,240)";
  ctx.fillRect(0, 0, 693, 700);
  ctx.fillStyle = "rgb(166,202,240)";
  ctx.fillRect(0, 0, 693, 19);
  ctx.fillRect(0, 19, 693, 19);
  ctx.getImageData(0, 0, 1, 1);
  window.floorFrame = performance.now();
  requestAnimationFrame(() => { window.firstFrame = performance.now(); });
});

EM_JS(double, floor_draw_region, (int x, int y, int w, int h, int count), {
  const canvas = document.getElementById("scene");
  const ctx = canvas.getContext("2d", { alpha: false });
  const sprite = document.createElement("canvas");
  sprite.width = 32;
  sprite.height = 50;
  const sctx = sprite.getContext("2d");
  sctx.fillStyle = "rgb(200,120,40)";
  sctx.fillRect(4, 4, 24, 42);
  ctx.imageSmoothingEnabled = false;
  const start = performance.now();
  for (let i = 0; i < count; ++i) {
    ctx.fillStyle = i % 2 ? "rgb(255,251,240)" : "rgb(240,251,255)";
    ctx.fillRect(x, y, w, h);
    ctx.drawImage(sprite, x + (i % 2) * (w - 32), y);
    ctx.getImageData(x, y, 1, 1);
  }
  return (performance.now() - start) / count;
});
// clang-format on

extern "C" {

// Draws the region `count` times (its background, then a picture), each
// drawing flushed; returns the mean milliseconds of one.
EMSCRIPTEN_KEEPALIVE double floor_region(int x, int y, int w, int h, int count) {
  return floor_draw_region(x, y, w, h, count);
}
}

int main() {
  floor_frame();
  return 0;
}
