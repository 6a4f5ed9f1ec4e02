// How long the game's hot paths take: loading the whole description, one
// step of the hero on the largest level, rebuilding a scene list, a tick of
// the game clock, and a whole scripted session through vesk-sim's core.
#include <benchmark/benchmark.h>

#include <sstream>

#include "game/Unit1.h"
#include "platform/headless/Headless.h"
#include "tools/sim/Simulator.h"

namespace {

using namespace vesk;

struct Game {
  HeadlessPlatform platform;
  Form1Ptr form;
  Game() {
    platform.SetSeed(1);
    platform.Install();
    std::optional<LoadError> error;
    form = TForm1::Create(Resources::Embedded(), error);
    platform.AdoptTimers(*form);
  }
  // Level 4 holds the most objects; stand the hero in open floor there.
  void EnterBlueWorld() {
    form->Vesk->SetParent(form->PnlBlueWorld);
    form->Vesk->SetLeft(470);
    form->Vesk->SetTop(580 - 100);
  }
};

void LoadDescription(benchmark::State& state) {
  for (auto _ : state) {
    Game game;
    benchmark::DoNotOptimize(game.form.get());
  }
}
BENCHMARK(LoadDescription)->Unit(benchmark::kMillisecond);

void StepOnLargestLevel(benchmark::State& state) {
  Game game;
  game.EnterBlueWorld();
  TVesk& hero = *game.form->Vesk;
  bool right = true;
  for (auto _ : state) {
    DeletionScope scope;
    if (right)
      hero.MoveRight();
    else
      hero.MoveLeft();
    right = !right;
  }
}
BENCHMARK(StepOnLargestLevel);

void RebuildSceneList(benchmark::State& state) {
  Game game;
  game.EnterBlueWorld();
  for (auto _ : state) benchmark::DoNotOptimize(game.form->Vesk->GetVeskComponents());
}
BENCHMARK(RebuildSceneList);

void IdleClockTick(benchmark::State& state) {
  Game game;
  for (auto _ : state) game.platform.Advance(91);
}
BENCHMARK(IdleClockTick);

void ScriptedSession(benchmark::State& state) {
  // The start panel's playground: walk out from under the item list, fight a bat.
  std::string script = "hold Left\nwait 5000\nrelease all\nhold Up\nwait 2000\nrelease all\nstatus\n";
  for (auto _ : state) {
    std::istringstream in(script);
    std::ostringstream out, err;
    Simulator simulator(in, out, err, 1);
    benchmark::DoNotOptimize(simulator.Run());
  }
}
BENCHMARK(ScriptedSession)->Unit(benchmark::kMillisecond);

}  // namespace
