// The page's entry point: the main window over the browser backend, and
// replaying or recording as the page's address asks (web/index.html reads
// it, fetches the script and hands everything over before main runs).
#include <emscripten.h>

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/Unit1.h"
#include "levels/Resources.h"
#include "platform/web/WebBackend.h"
#include "script/ObjectLines.h"
#include "script/Provenance.h"
#include "script/Recorder.h"
#include "script/ReplayScript.h"
#include "web/WebReplay.h"

namespace {

// clang-format off
// The option's bytes and their count: a script may hold a NUL, which the
// replay's reader must see as vesk-sim does.
EM_JS(char*, vesk_page_option, (const char* name, std::size_t* length), {
  const value = Module.vesk.option(UTF8ToString(name));
  if (value === null || value === undefined) return 0;
  const size = lengthBytesUTF8(value) + 1;
  const at = _malloc(size);
  stringToUTF8(value, at, size);
  HEAPU32[length >> 2] = size - 1;
  return at;
});
EM_JS(void, vesk_page_print, (const char* line), { Module.vesk.print(UTF8ToString(line)); });
EM_JS(void, vesk_page_refuse, (const char* line), { Module.vesk.refuse(UTF8ToString(line)); });
EM_JS(void, vesk_page_started, (), { Module.vesk.started(); });
EM_JS(void, vesk_page_finished, (int code), { Module.vesk.finished(code); });
// The benchmark's flush reads one pixel back, through a context looked up once as the floor's is.
EM_JS(void, vesk_page_flush, (), {
  if (!Module.benchContext) Module.benchContext = document.getElementById("scene").getContext("2d");
  Module.benchContext.getImageData(0, 0, 1, 1);
});
// clang-format on

std::optional<std::string> Option(const char* name) {
  std::size_t length = 0;
  char* value = vesk_page_option(name, &length);
  if (!value) return std::nullopt;
  std::string copy(value, length);
  std::free(value);
  return copy;
}

// Lives as long as the page: main returns while the game goes on.
struct Game {
  vesk::WebBackend backend;
  vesk::Form1Ptr form;
  std::string recording;
  vesk::TextSink recordingSink{recording};
  std::unique_ptr<vesk::Recorder> recorder;
  std::string text;  // what the page last asked for
};
Game* game = nullptr;

// Records the game from here on, the seed and the game that made it first.
// After a replay the replayed script comes next, then every key up (the page
// lets go of them as a replay ends): the backend hears a replay's timers and
// boxes but not its keys and clicks, so the script itself stands for them.
void StartRecording(vesk::WebBackend& backend, const std::optional<std::string>& replayed) {
  game->recorder = std::make_unique<vesk::Recorder>(game->recordingSink, backend.SeedSeconds(),
                                                    vesk::MakerLine(vesk::GameVersion(), vesk::DescriptionDigest()));
  if (replayed) {
    game->recording += *replayed;
    if (!replayed->empty() && replayed->back() != '\n') game->recording += '\n';
    game->recording += "release all\n";
    game->recorder =
        std::make_unique<vesk::Recorder>(game->recordingSink, vesk::Recorder::After{backend.TimerScheduler().Now()});
  }
  backend.SetRecorder(game->recorder.get());
}

void Print(const std::string& line) { vesk_page_print(line.c_str()); }
void Refuse(const std::string& line) { vesk_page_refuse(line.c_str()); }

}  // namespace

int main() {
  game = new Game();
  vesk::WebBackend& backend = game->backend;

  const std::optional<std::string> replayName = Option("replay");
  std::optional<std::string> replayText;
  vesk::WebReplayOptions replay;
  if (auto refused = vesk::ReadWebOptions(replayName.has_value(), Option("seed"), Option("speed"),
                                          Option("any-version"), replay)) {
    Refuse(*refused);
    vesk_page_finished(2);
    return 0;
  }
  if (replayName) {
    replayText = Option("replayText");
    if (!replayText) {
      Refuse("cannot read " + *replayName);
      vesk_page_finished(2);
      return 0;
    }
    if (auto refused = vesk::CheckWebReplay(*replayName, *replayText, replay)) {
      Refuse(*refused);
      vesk_page_finished(2);
      return 0;
    }
  }
  backend.Install();
  backend.SetSeed(replay.seed);

  try {
    std::optional<vesk::LoadError> error;
    game->form = vesk::TForm1::Create(vesk::Resources::Embedded(), error);
    if (!game->form) {
      backend.ShowException(error ? error->ToString() : std::string("The level description does not load."));
      vesk_page_finished(1);
      return 0;
    }
  } catch (const std::exception& error) {
    backend.ShowException(error.what());
    vesk_page_finished(1);
    return 0;
  }

  backend.Attach(*game->form);
  const bool record = Option("record") == std::optional<std::string>("1");
  if (record && !replayName) StartRecording(backend, std::nullopt);
  backend.PaintDue();
  vesk_page_started();
  int code = 0;
  if (replayName) code = vesk::PlayWebReplay(replay, *replayName, *replayText, backend, *game->form, Print, Refuse);
  // A replay refused or stopped early leaves nothing to go on from.
  if (record && replayName && code == 0 && !backend.Closing()) StartRecording(backend, replayText);
  backend.PaintDue();
  vesk_page_finished(code);
  return 0;
}

// What the page (and its tests) may ask of the game.
extern "C" {

// The recording so far, as vesk-sim reads it.
EMSCRIPTEN_KEEPALIVE const char* vesk_recording() {
  if (!game) return "";
  game->text = game->recording;
  return game->text.c_str();
}

// vesk-sim's `status` lines and `print NAME` lines of the game as it stands.
EMSCRIPTEN_KEEPALIVE const char* vesk_describe(const char* names) {
  if (!game || !game->form) return "";
  std::string out;
  for (const std::string& line : vesk::StatusLines(*game->form)) out += line + "\n";
  // The names, between blanks as a stream reads words.
  const std::string_view all(names);
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  for (std::size_t at = 0; at < all.size();) {
    if (blank(all[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < all.size() && !blank(all[end])) ++end;
    const std::string name(all.substr(at, end - at));
    at = end;
    const vesk::TComponent* component = game->form->FindComponent(name);
    out += (component ? vesk::ObjectLine(*component) : name + " gone") + "\n";
  }
  game->text = out;
  return game->text.c_str();
}

// Each visible label's text rectangle on the canvas, and with `figures`
// each rounded or elliptic figure's: "NAME X Y W H" a line.
EMSCRIPTEN_KEEPALIVE const char* vesk_label_texts(int figures) {
  if (!game || !game->backend.Scene()) return "";
  std::string out;
  vesk::WebScene& scene = *game->backend.Scene();
  for (const auto& label : figures ? scene.RoundFigures() : scene.LabelTexts())
    out += label.name + " " + std::to_string(label.rect.x) + " " + std::to_string(label.rect.y) + " " +
           std::to_string(label.rect.w) + " " + std::to_string(label.rect.h) + "\n";
  game->text = out;
  return game->text.c_str();
}

// For the benchmarks (bench/web/measure.py): `count` steps of the hero,
// right and left in turn, each with its frame drawn and flushed; returns
// the mean milliseconds of one frame. The step's own entry has already
// found what changed (the walk over the visible controls); that walk is
// timed apart, once more after each frame. vesk_bench_region then tells
// the region the last frame drew and the walk's mean ("X Y W H WALK").
EMSCRIPTEN_KEEPALIVE double vesk_bench_steps(int count) {
  if (!game || !game->backend.Scene() || count <= 0) return 0;
  vesk::WebBackend& backend = game->backend;
  double spent = 0, walked = 0;
  vesk::WebRect region;
  for (int i = 0; i < count; ++i) {
    const std::uint16_t key = i % 2 ? 37 : 39;
    backend.KeyDown(key, false);
    backend.KeyUp(key);
    const double start = emscripten_get_now();
    region = backend.Scene()->Paint();
    vesk_page_flush();
    spent += emscripten_get_now() - start;
    const double walk = emscripten_get_now();
    backend.Scene()->Refresh();
    walked += emscripten_get_now() - walk;
  }
  game->text = std::to_string(region.x) + " " + std::to_string(region.y) + " " + std::to_string(region.w) + " " +
               std::to_string(region.h) + " " + std::to_string(walked / count);
  return spent / count;
}

EMSCRIPTEN_KEEPALIVE const char* vesk_bench_region() { return game ? game->text.c_str() : ""; }
}
