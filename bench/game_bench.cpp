// How long the game's hot paths take: loading the whole description, one
// step of the hero on the largest level, rebuilding a scene list, a tick of
// the game clock, and a whole scripted session through vesk-sim's core.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "bench/ExtraWalls.h"
#include "game/Unit1.h"
#include "levels/CompiledRecords.h"
#include "platform/Properties.h"
#include "platform/headless/Headless.h"
#include "script/Recorder.h"
#include "script/ScriptSource.h"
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
  // Two games may stand side by side: each goes with its own services.
  ~Game() {
    platform.Install();
    form.reset();
  }
  // Level 4 holds the most objects; stand the hero in open floor there.
  void EnterBlueWorld() {
    form->Vesk->SetParent(form->PnlBlueWorld);
    form->Vesk->SetLeft(470);
    form->Vesk->SetTop(580 - 100);
  }
};

// ---- Start-up: the window from the compiled description --------------------
//
// LoadDescription is what the game does at start-up: decoding the compiled
// records and TForm1::Create applying them (classes, properties, pictures and
// handlers found by name), then closing the window again. Its floor, BuildFromTableFloor, makes
// the same objects with the same values from a table prepared beforehand:
// each class's constructor and each property's setter called straight from
// the table, nothing parsed and nothing looked up.

struct FloorProperty {
  const PropertyInfo* info;
  PropValue value;
};
struct FloorObject {
  const ClassRegistry::Factory* create;  // null for the window itself
  std::string name;
  int parent;
  std::vector<FloorProperty> properties;
};

const std::vector<FloorObject>& FloorTable() {
  static const std::vector<FloorObject> table = [] {
    std::optional<LoadError> error;
    Form1Ptr probe = TForm1::Create(Resources::Embedded(), error);  // registers the classes
    auto prototypes = std::make_unique<TComponent>(nullptr);
    TForm window(nullptr);
    std::vector<FloorObject> objects;
    for (const ObjectRecord& record : Resources::Embedded().Records()) {
      const std::string className(record.className);
      FloorObject object{record.className.empty() ? nullptr : ClassRegistry::Instance().Find(className),
                         std::string(record.name),
                         record.parent,
                         {}};
      const TComponent* prototype =
          object.create ? (*object.create)(prototypes.get()) : static_cast<TComponent*>(&window);
      for (const PropertyRecord& property : record.properties) {
        FloorProperty floor{prototype->Properties().Find(property.name), {}};
        PropValue& value = floor.value;
        value.integer = property.integer;
        value.boolean = property.integer != 0;
        value.text = property.text;
        value.list.assign(property.styles.begin(), property.styles.end());
        value.numbers.assign(property.numbers.begin(), property.numbers.end());
        for (const StatusPanelRecord& panel : property.panels)
          value.panels.push_back({std::string(panel.text), panel.width});
        if (property.kind == PropKind::Picture) value.picture = Resources::Embedded().Picture(value.text);
        value.notify = TNotifyEvent(value.text, [](TObject*) {});
        value.beforeFight = TBeforeFightEvent(value.text, [](TObject*, bool&) {});
        value.key = TKeyEvent(value.text, [](TObject*, std::uint16_t&, std::uint32_t) {});
        object.properties.push_back(std::move(floor));
      }
      objects.push_back(std::move(object));
    }
    return objects;
  }();
  return table;
}

void BuildFromTable(const std::vector<FloorObject>& table, std::vector<TComponent*>& made) {
  auto* form = new TForm(nullptr);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const FloorObject& object = table[i];
    TComponent* component = object.create ? (*object.create)(form) : form;
    component->SetName(object.name);
    if (auto* control = dynamic_cast<TControl*>(component); control && component != form)
      control->SetParent(static_cast<TWinControl*>(made[static_cast<std::size_t>(object.parent)]));
    made[i] = component;
    for (const FloorProperty& property : object.properties) property.info->write(*component, property.value);
  }
  form->Realign();
  benchmark::DoNotOptimize(form);
  form->Destroy();
}

void BuildFromTableFloor(benchmark::State& state) {
  HeadlessPlatform platform;
  platform.Install();
  const std::vector<FloorObject>& table = FloorTable();
  std::vector<TComponent*> made(table.size());
  for (auto _ : state) BuildFromTable(table, made);
}
BENCHMARK(BuildFromTableFloor)->Unit(benchmark::kMillisecond);

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The game's window and the floor's in turn, each timed on this thread's
// clock, so that both see the same machine; the time reported is the game's.
void LoadDescription(benchmark::State& state) {
  HeadlessPlatform platform;
  platform.SetSeed(1);
  platform.Install();
  const std::vector<FloorObject>& table = FloorTable();
  std::vector<TComponent*> made(table.size());
  double game = 0, floor = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    {
      // Start-up decodes the compiled bytes once; count it every time.
      benchmark::DoNotOptimize(DecodeRecords(CompiledDescriptionBytes()));
      std::optional<LoadError> error;
      Form1Ptr form = TForm1::Create(Resources::Embedded(), error);
      benchmark::DoNotOptimize(form.get());
    }
    const double middle = ThreadSeconds();
    BuildFromTable(table, made);
    const double end = ThreadSeconds();
    game += middle - start;
    floor += end - middle;
    state.SetIterationTime(middle - start);
  }
  state.counters["x_floor"] = game / floor;
}
BENCHMARK(LoadDescription)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- End of start-up ----------------------------------------------------------

// ---- A step and a scene-list rebuild beside their floors -------------------
//
// Each floor does the least work that gives the same answer from the same
// level-4 data held in a plain array. Each iteration times a batch of the
// game's calls and then a batch of the floor's, in turn on this thread's CPU
// clock, so both see the same machine; the time reported is the game's per
// call, and x_floor the ratio of the two medians over the iterations. The
// number of batches is fixed: the framework would otherwise count only the
// game's half of the time.

// Thread CPU time in nanoseconds.
double CpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

// `game` and `floor` in turn, a batch each per iteration; the ratio of
// their medians goes into the counter named `ratio`.
template <class GameCall, class FloorCall>
void InTurn(benchmark::State& state, GameCall game, FloorCall floor, int batch, const char* ratio) {
  std::vector<double> games, floors;
  for (auto _ : state) {
    const double start = CpuNanoseconds();
    for (int i = 0; i < batch; ++i) game();
    const double middle = CpuNanoseconds();
    for (int i = 0; i < batch; ++i) floor();
    const double end = CpuNanoseconds();
    games.push_back((middle - start) / batch);
    floors.push_back((end - middle) / batch);
    state.SetIterationTime((middle - start) / batch * 1e-9);
  }
  const double floorMedian = Median(floors);
  state.counters["floor_ns"] = floorMedian;
  state.counters[ratio] = floorMedian > 0 ? Median(games) / floorMedian : 0.0;
}

// The hero's rectangle and the rectangles of its scene list, as the step sees them.
struct SceneRectangles {
  TRect hero;
  std::vector<TRect> scene;
  explicit SceneRectangles(TVesk& vesk) : hero(vesk.BoundsRect()) {
    for (int i = 0; i < vesk.SceneObjects->Count(); ++i)
      if (auto* control = dynamic_cast<TControl*>(vesk.SceneObjects->Objects(i)); control && control != &vesk)
        scene.push_back(control->BoundsRect());
  }
};

// One step's floor: move the rectangle, test it against every rectangle and
// note the touched ones.
struct BareScan {
  SceneRectangles rectangles;
  std::vector<int> touched;
  bool right = true;
  explicit BareScan(TVesk& vesk) : rectangles(vesk) { touched.reserve(rectangles.scene.size()); }
  std::size_t Once() {
    TRect& hero = rectangles.hero;
    const std::int32_t change = right ? 10 : -10;
    right = !right;
    hero.Left += change;
    hero.Right += change;
    touched.clear();
    const auto& scene = rectangles.scene;
    for (std::size_t i = 0; i < scene.size(); ++i) {
      const TRect& r = scene[i];
      if (std::max(hero.Left, r.Left) < std::min(hero.Right, r.Right) &&
          std::max(hero.Top, r.Top) < std::min(hero.Bottom, r.Bottom))
        touched.push_back(static_cast<int>(i));
    }
    benchmark::DoNotOptimize(touched.data());
    return touched.size();
  }
};

void BareScanLargestLevel(benchmark::State& state) {
  Game game;
  game.EnterBlueWorld();
  BareScan scan(*game.form->Vesk);
  for (auto _ : state) benchmark::DoNotOptimize(scan.Once());
  state.counters["rectangles"] = static_cast<double>(scan.rectangles.scene.size());
}
BENCHMARK(BareScanLargestLevel);

// Right, then left: the hero stays where he stands.
struct Stepper {
  TVesk& hero;
  bool right = true;
  void operator()() {
    DeletionScope scope;
    if (right)
      hero.MoveRight();
    else
      hero.MoveLeft();
    right = !right;
  }
};

constexpr int StepBatch = 200;

void StepOnLargestLevel(benchmark::State& state) {
  Game game;
  game.EnterBlueWorld();
  BareScan scan(*game.form->Vesk);
  InTurn(
      state, Stepper{*game.form->Vesk}, [&] { benchmark::DoNotOptimize(scan.Once()); }, StepBatch, "x_floor");
}
BENCHMARK(StepOnLargestLevel)->UseManualTime()->Iterations(300);

bool Collected(TClassKind kind) {
  switch (kind) {
    case TClassKind::Vesk:
    case TClassKind::VeskPortal:
    case TClassKind::VeskWall:
    case TClassKind::VeskTrigger:
    case TClassKind::VeskItem:
    case TClassKind::VeskBadguy:
    case TClassKind::VeskSpikes:
      return true;
    default:
      return false;
  }
}

// A rebuild's floor: the panel's controls with their tags in a plain array,
// the collected ones copied out into a new list.
struct FilteredCopy {
  struct Tagged {
    TClassKind kind;
    TControl* control;
  };
  std::vector<Tagged> controls;
  explicit FilteredCopy(TWinControl& panel) {
    for (int i = 0; i < panel.ControlCount(); ++i) controls.push_back({panel.Controls(i)->Kind(), panel.Controls(i)});
  }
  std::vector<TControl*> Once() const {
    std::vector<TControl*> list;
    list.reserve(controls.size());
    for (const Tagged& tagged : controls)
      if (Collected(tagged.kind)) list.push_back(tagged.control);
    return list;
  }
};

void FilteredCopyLargestLevel(benchmark::State& state) {
  Game game;
  game.EnterBlueWorld();
  FilteredCopy copy(*game.form->PnlBlueWorld);
  for (auto _ : state) benchmark::DoNotOptimize(copy.Once());
  state.counters["controls"] = static_cast<double>(copy.controls.size());
  state.counters["collected"] = static_cast<double>(copy.Once().size());
}
BENCHMARK(FilteredCopyLargestLevel);

void RebuildSceneList(benchmark::State& state) {
  Game game;
  game.EnterBlueWorld();
  FilteredCopy copy(*game.form->PnlBlueWorld);
  InTurn(
      state, [&] { benchmark::DoNotOptimize(game.form->Vesk->GetVeskComponents()); },
      [&] { benchmark::DoNotOptimize(copy.Once()); }, 50, "x_floor");
}
BENCHMARK(RebuildSceneList)->UseManualTime()->Iterations(300);

// ---- Growth: level 4 with N more walls, beside level 4 as it is ------------
//
// The walls are made as BENCH_EXTRA_WALLS makes them (bench/ExtraWalls), clear
// of the hero and his steps; the game without them runs in turn with the
// game with them, and x_none is the ratio of their medians.

struct BigLevel : Game {
  explicit BigLevel(int walls) {
    EnterBlueWorld();
    AddExtraWalls(*form, *form->PnlBlueWorld, form->Vesk->BoundsRect(), walls);
    form->Vesk->SceneObjects = form->Vesk->GetVeskComponents();
  }
};

void StepOnBigLevel(benchmark::State& state) {
  BigLevel none(0);
  BigLevel big(static_cast<int>(state.range(0)));
  InTurn(state, Stepper{*big.form->Vesk}, Stepper{*none.form->Vesk}, StepBatch, "x_none");
  state.counters["controls"] = static_cast<double>(big.form->PnlBlueWorld->ControlCount());
}
BENCHMARK(StepOnBigLevel)->Arg(0)->Arg(10000)->Arg(40000)->Arg(160000)->UseManualTime()->Iterations(300);

void RebuildBigLevel(benchmark::State& state) {
  BigLevel none(0);
  BigLevel big(static_cast<int>(state.range(0)));
  InTurn(
      state, [&] { benchmark::DoNotOptimize(big.form->Vesk->GetVeskComponents()); },
      [&] { benchmark::DoNotOptimize(none.form->Vesk->GetVeskComponents()); }, 5, "x_none");
}
BENCHMARK(RebuildBigLevel)->Arg(0)->Arg(10000)->Arg(40000)->UseManualTime()->Iterations(100);

// ---- end of the step and rebuild floors -------------------------------------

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

// What the window's recording in memory (kept when the game is left) adds
// to a tick of the game clock: the key state, the wait, the lines kept.
// Arg 0: a key held all along; 1: a key pressed or let go on every tick.
void RecordTickInMemory(benchmark::State& state) {
  std::string text;
  TextSink sink(text);
  Recorder recorder(sink, 1, "# veskgame 0.9 description 0123456789abcdef");
  const std::set<int> held{39}, none;
  const bool changing = state.range(0) != 0;
  Recorder::Time now = 0;
  for (auto _ : state) {
    now += 10;
    const bool down = !changing || (now / 10) % 2 == 0;
    recorder.TimerFires(now, down ? held : none, none);
    if (down) recorder.KeyPolled(39);
    recorder.Flush();
    // An hour's game is about 1.5 MB: the kept text stays about that size.
    if (text.size() > (std::size_t{1} << 21)) text.clear();
  }
}
BENCHMARK(RecordTickInMemory)->Arg(0)->Arg(1);

}  // namespace
