/*
 * Measures start-up, painting and dialog times as BENCH_ environment variables ask, and prints
 * them as BENCH lines on stdout. The constructor reads the variables and starts the clock; the
 * launch hooks then note the time of each stage, and WindowBuilt takes the game to the wanted
 * panel and sets up the paint callback and the pump timer. The first paint prints the start-up
 * times and queues AfterFirstFrame, which opens boxes, pumps frames or quits. The measuring runs
 * on the event loop, so each stage starts from a timer. When no variable turns the mode on, the
 * hooks do nothing.
 */
#include "bench/BenchMode.h"

#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <stdexcept>

#include "bench/ExtraWalls.h"
#include "bench/PaintClock.h"
#include "game/Unit1.h"
#include "platform/Services.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/SceneWidget.h"

namespace vesk {
namespace {

using Clock = BenchMode::Clock;

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}
double UsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

std::string ReadSmallFile(const char* path) {
  std::string text;
  if (FILE* file = std::fopen(path, "r")) {
    char buffer[1024];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
  }
  return text;
}

// Field 22 of /proc/self/stat (the process start time in clock ticks since
// boot); the fields are read after the ")" that ends the command name.
unsigned long long ProcessStartTicks() {
  const std::string stat = ReadSmallFile("/proc/self/stat");
  // The command name may itself hold spaces and parentheses, so the last ")" is the one that ends
  // it.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  const char* p = stat.c_str() + close + 2;
  int field = 3;
  while (*p && *p != ' ') ++p;  // field 3, the state letter
  while (*p) {
    while (*p == ' ') ++p;
    if (!*p) break;
    ++field;
    char* end = nullptr;
    // Negative fields parse too, with the value wrapped around; that does no harm, as field 22 is
    // the one value used.
    const unsigned long long value = std::strtoull(p, &end, 10);
    // Without this stop, text that is no number would leave p in place and the loop would not end.
    if (end == p) break;
    if (field == 22) return value;
    p = end;
  }
  return 0;
}

// nowBoot must come from CLOCK_BOOTTIME, because the start ticks count from boot. With 100 ticks a
// second, a start at tick 12345 and a clock at 123.75 s give 300 ms. The result is no finer than
// one tick, and -1 means the start time could not be read.
double MsSinceProcessStart(const timespec& nowBoot) {
  const unsigned long long startTicks = ProcessStartTicks();
  if (startTicks == 0) return -1.0;
  const double nowSeconds = double(nowBoot.tv_sec) + double(nowBoot.tv_nsec) / 1e9;
  return (nowSeconds - double(startTicks) / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

// Run plus wait time of this process so far, as the scheduler counts it.
double SchedulerMs() {
  const std::string text = ReadSmallFile("/proc/self/schedstat");
  unsigned long long run = 0, wait = 0;
  // Both counts are in nanoseconds: "3000000 1000000" gives 4.0 ms. -1 stands for no reading.
  if (std::sscanf(text.c_str(), "%llu %llu", &run, &wait) == 2) return double(run + wait) / 1e6;
  return -1.0;
}

// Unset, empty and non-numeric variables all come out as 0, which the callers take as "not asked
// for".
int EnvInt(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : 0;
}

// Takes a copy, so sorting leaves the caller's samples in the order they were measured. {4, 1, 3,
// 2} gives 2.5, and no samples give 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double Percentile(std::vector<double> values, double q) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  // Takes the nearest sample without interpolating: for ten values and q = 0.9 the index is
  // int(8.1 + 0.5) = 8, the ninth smallest.
  const std::size_t i = std::min(values.size() - 1, std::size_t(q * double(values.size() - 1) + 0.5));
  return values[i];
}

// ---- Reaching a level panel ------------------------------------------------

struct Route {
  const char* panel;
  const char* label;     // the start panel's label the player clicks
  const char* password;  // what the player types into the password box, or null
  const char* trigger;   // the trigger the hero then walks into, or null
};

// The start panel's menu; the levels behind the password box, and the last
// level through the trigger at the end of the one before it.
const Route kRoutes[] = {
    {"PnlStart", nullptr, nullptr, nullptr},
    {"PnlBeginner", "BeginnerLabel", nullptr, nullptr},
    {"PnlVeskWorld", "SinglePlayerLabel", nullptr, nullptr},
    {"PnlBrickWorld", "PasswordLabel", "letmeintwo2GO", nullptr},
    {"PnlLev3", "PasswordLabel", "DancingUnderSky", nullptr},
    {"PnlBlueWorld", "PasswordLabel", "NearlyHadIt", nullptr},
    {"PnlLev5", "PasswordLabel", "NearlyHadIt", "VeskTrigger26"},
};

// Answers the boxes on the way as the player would: the password into the
// input box, every message closed at once. Any other box means the route
// went somewhere else.
class RouteDialogs final : public IDialogs {
 public:
  // With no password the queue stays empty, so the first input box on the way already counts as
  // unexpected.
  explicit RouteDialogs(const char* password) {
    if (password) answers_.push_back(password);
  }
  void ShowMessage(const std::string&) override {}
  bool InputQuery(const std::string&, const std::string&, std::string& value) override {
    if (answers_.empty()) {
      unexpected_ = "an input box with no answer left";
      return false;
    }
    value = answers_.front();
    answers_.pop_front();
    return true;
  }
  bool Confirm(const std::string& question) override {
    unexpected_ = "a question: " + question;
    return false;
  }
  void ShowException(const std::string& message) override { unexpected_ = "an error: " + message; }
  const std::string& Unexpected() const { return unexpected_; }

 private:
  std::deque<std::string> answers_;
  std::string unexpected_;
};

bool Fail(const std::string& panel, const std::string& reason) {
  std::cerr << "veskgame-bench: BENCH_PANEL=" << panel << ": " << reason << "\n";
  return false;
}

// Plays the route's clicks and triggers against the real form, then checks where the hero ended
// up. False comes with one line on stderr saying why.
bool GoToPanel(QtBackend& backend, TForm1& form, const std::string& name) {
  const Route* route = nullptr;
  for (const Route& candidate : kRoutes)
    if (name == candidate.panel) route = &candidate;
  if (!route) return Fail(name, "no such level panel");

  RouteDialogs dialogs(route->password);
  // Only the dialogs are replaced; the backend keeps the other four services. As dialogs lives on
  // this stack frame, the backend must be installed again before any return below.
  Services().Install(&dialogs, &backend, &backend, &backend, &backend);
  try {
    if (route->label) {
      auto* label = dynamic_cast<TLabel*>(form.FindComponent(route->label));
      if (!label) throw std::runtime_error(std::string("no label ") + route->label);
      backend.LabelClicked(*label);
    }
    if (route->trigger) {
      auto* trigger = dynamic_cast<TVeskTrigger*>(form.FindComponent(route->trigger));
      if (!trigger) throw std::runtime_error(std::string("no trigger ") + route->trigger);
      // Held through a Ref and tested inside the call, so the trigger is fired only if it still
      // exists by then.
      Ref<TVeskTrigger> target(trigger);
      backend.Enter([target] {
        if (TVeskTrigger* fired = target.get()) fired->Trigger();
      });
    }
  } catch (const std::exception& error) {
    backend.Install();
    return Fail(name, error.what());
  }
  backend.Install();
  if (!dialogs.Unexpected().empty()) return Fail(name, "the way there met " + dialogs.Unexpected());

  // Messages on the way are swallowed without a trace, so the form itself must show that the route
  // worked: the panel visible and the hero on it.
  const auto* panel = dynamic_cast<const TPanel*>(form.FindComponent(name));
  if (!panel || !panel->Visible()) return Fail(name, "the panel is not shown at the end of the way there");
  if (!form.Vesk || form.Vesk->Parent() != panel) return Fail(name, "the hero is not on the panel");
  return true;
}

bool AddWallsToPanel(TForm1& form, const std::string& panelName, int count) {
  // The tests run left to right, so the hero is known to exist before its bounds are passed on.
  auto* panel = dynamic_cast<TPanel*>(form.FindComponent(panelName));
  if (!panel || !form.Vesk || !AddExtraWalls(form, *panel, form.Vesk->BoundsRect(), count))
    return Fail(panelName, "no panel, hero or wall class for BENCH_EXTRA_WALLS");
  // The hero's scene list is made as a level's start makes it.
  form.Vesk->SceneObjects = form.Vesk->GetVeskComponents();
  return true;
}

}  // namespace

std::unique_ptr<LaunchHooks> MakeLaunchHooks() { return std::make_unique<BenchMode>(); }

BenchMode::BenchMode() : start_(Clock::now()) {
  exitAfterFirstFrame_ = EnvInt("BENCH_EXIT_AFTER_FIRST_FRAME") == 1;
  frames_ = std::max(0, EnvInt("BENCH_FRAMES"));
  if (const char* panel = std::getenv("BENCH_PANEL")) panel_ = panel;
  if (const char* region = std::getenv("BENCH_REGION"))
    if (std::sscanf(region, "%dx%d", &regionWidth_, &regionHeight_) != 2 || regionWidth_ <= 0 || regionHeight_ <= 0)
      regionWidth_ = regionHeight_ = 0;
  boxes_ = std::max(0, EnvInt("BENCH_BOXES"));
  extraWalls_ = std::max(0, EnvInt("BENCH_EXTRA_WALLS"));
  // A region or extra walls alone do not turn the mode on; they modify a run that one of these
  // four asks for. With BENCH_PANEL alone the game opens on that panel and goes on, as nothing
  // here quits it.
  active_ = exitAfterFirstFrame_ || frames_ > 0 || !panel_.empty() || boxes_ > 0;
  // Read here, early in main, so that it covers what the process spent before main's own work
  // began.
  if (active_) premainMs_ = SchedulerMs();
}

void BenchMode::ApplicationCreated() {
  if (active_) applicationMs_ = MsBetween(start_, Clock::now());
}

bool BenchMode::WindowBuilt(QtBackend& backend, TForm1& form, SceneWidget& window) {
  if (!active_) return true;
  // The route comes before the walls, because they are added around the hero's place on the panel
  // it has reached. Returning false makes main exit with status 2.
  if (!panel_.empty() && !GoToPanel(backend, form, panel_)) return false;
  if (extraWalls_ > 0) {
    if (panel_.empty()) return Fail("", "BENCH_EXTRA_WALLS needs BENCH_PANEL");
    bool added = false;
    backend.Enter([&] { added = AddWallsToPanel(form, panel_, extraWalls_); });
    if (!added) return false;
  }
  backend_ = &backend;
  form_ = &form;
  window_ = &window;
  // The callback uses this object at each paint, so it must outlive the window's painting; main
  // makes the hooks before everything else and thus destroys them last.
  new PaintClock(window, [this](Clock::time_point begin, Clock::time_point end) {
    ++paints_;
    // Paints outside the measured run, the first one among them, are counted but give no sample.
    if (recording_) paintUs_.push_back(UsBetween(begin, end));
    if (paints_ == 1) FirstPaint();
  });
  pump_ = new QTimer(&window);
  // A zero interval fires on each turn of the event loop, so frames follow one another without a
  // set rate.
  pump_->setInterval(0);
  QObject::connect(pump_, &QTimer::timeout, &window, [this] {
    if (regionWidth_ > 0)
      PumpStep();
    else
      PumpFrame();
  });
  builtMs_ = MsBetween(start_, Clock::now());
  return true;
}

void BenchMode::WindowShown() {
  if (active_) shownMs_ = MsBetween(start_, Clock::now());
}

void BenchMode::FirstPaint() {
  // Both clocks are read before anything is printed, so the cost of the output stays out of the
  // figures.
  const auto now = Clock::now();
  timespec nowBoot;
  clock_gettime(CLOCK_BOOTTIME, &nowBoot);
  std::printf(
      "BENCH first_frame ttff_ms=%.2f ttff_proc_ms=%.1f premain_ms=%.2f "
      "qapp_ms=%.2f built_ms=%.2f shown_ms=%.2f clock=steady_from_main_start%s\n",
      MsBetween(start_, now), MsSinceProcessStart(nowBoot), premainMs_, applicationMs_, builtMs_, shownMs_,
      extraWalls_ > 0 ? (" extra_walls=" + std::to_string(extraWalls_)).c_str() : "");
  std::fflush(stdout);
  // Called from within a paint, so the next step is queued: it runs once the paint has returned to
  // the event loop.
  QTimer::singleShot(0, window_, [this] { AfterFirstFrame(); });
}

void BenchMode::AfterFirstFrame() {
  std::printf("BENCH flushed flushed_ms=%.2f\n", MsBetween(start_, Clock::now()));
  std::fflush(stdout);
  // One kind of run is chosen, boxes before frames. Either of them quits at its own end, so the
  // exit flag matters only when neither was asked for.
  if (boxes_ > 0) {
    OpenBoxes();
  } else if (frames_ > 0) {
    // Room for all samples is made beforehand, so that growing the vectors does not disturb the
    // timings.
    repaintUs_.reserve(std::size_t(frames_));
    paintUs_.reserve(std::size_t(frames_));
    recording_ = true;
    framesStart_ = Clock::now();
    pump_->start();
  } else if (exitAfterFirstFrame_) {
    QCoreApplication::quit();
  }
}

// One step of the hero and the frame that shows it: the step, the kept
// frame brought up to date, and the changed region painted and flushed.
void BenchMode::PumpStep() {
  const auto a = Clock::now();
  backend_->Enter([this] {
    if (TVesk* hero = form_->Vesk.get()) {
      if (stepRight_)
        hero->MoveRight();
      else
        hero->MoveLeft();
    }
  });
  // Steps alternate right and left, so a long run does not walk the hero across the level.
  stepRight_ = !stepRight_;
  const QRegion& shown = window_->Presented();
  // repaint paints before it returns, unlike update, so the time taken next includes the finished
  // frame.
  window_->repaint(shown);
  const auto b = Clock::now();
  double pixels = 0;
  // The rectangles of a QRegion do not overlap, so their areas add up to the pixels shown.
  for (const QRect& rect : shown) pixels += double(rect.width()) * rect.height();
  shownPixels_.push_back(pixels);
  PumpFrame(UsBetween(a, b));
}

void BenchMode::PumpFrame() {
  const auto a = Clock::now();
  window_->repaint();
  PumpFrame(UsBetween(a, Clock::now()));
}

// Both kinds of frame end here with their own duration: PumpStep's includes the hero's move, the
// other is the repaint alone.
void BenchMode::PumpFrame(double repaintUs) {
  repaintUs_.push_back(repaintUs);
  if (int(repaintUs_.size()) < frames_) return;
  pump_->stop();
  recording_ = false;
  // Wall time also covers the event loop between frames, so fps can be lower than the median
  // repaint suggests: 120 frames in 2 s print 60.0.
  const double wallSeconds = MsBetween(framesStart_, Clock::now()) / 1000.0;
  std::printf(
      "BENCH frames n=%d median_paint_us=%.1f p90_paint_us=%.1f min_paint_us=%.1f "
      "median_repaint_us=%.1f fps=%.1f paints_seen=%zu\n",
      frames_, Median(paintUs_), Percentile(paintUs_, 0.9),
      paintUs_.empty() ? 0.0 : *std::min_element(paintUs_.begin(), paintUs_.end()), Median(repaintUs_),
      wallSeconds > 0 ? frames_ / wallSeconds : 0.0, paintUs_.size());
  if (regionWidth_ > 0)
    std::printf("BENCH frames region=%dx%d median_shown_px=%.0f\n", regionWidth_, regionHeight_, Median(shownPixels_));
  std::fflush(stdout);
  QCoreApplication::quit();
}

// The spikes box as a step into spikes of five asks it, each closed by the
// program on the first turn of the box's loop after it is shown.
void BenchMode::OpenBoxes() {
  std::vector<double> boxMs;
  for (int i = 0; i < boxes_; ++i) {
    const auto a = Clock::now();
    // InputQuery blocks in the box's own event loop, so its closing has to be queued first. The
    // outer timer fires inside that loop and queues the inner one, which accepts the box on a
    // later turn.
    QTimer::singleShot(0, window_, [this] {
      QTimer::singleShot(0, window_, [] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->accept();
      });
    });
    backend_->Enter([] {
      std::string answer = "2";
      InputQuery("You hit spikes!", "Enter a number from 1 to 5", answer);
    });
    // Each sample runs from queuing the timers to InputQuery's return, and so takes in building,
    // showing and closing the box.
    boxMs.push_back(MsBetween(a, Clock::now()));
  }
  std::printf("BENCH boxes n=%d median_box_ms=%.2f\n", boxes_, Median(boxMs));
  std::fflush(stdout);
  QCoreApplication::quit();
}

}  // namespace vesk
