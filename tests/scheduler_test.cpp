// The one scheduler of the game's timers: order at the same instant,
// rescheduling from a handler, re-entry from an open box, the end of time.
#include "platform/Scheduler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Services.h"
#include "platform/Timer.h"

namespace vesk {
namespace {

// Routes the timers' changes to one scheduler, as a backend does.
class SchedulerHost final : public ITimerHost {
 public:
  // The scheduler is held by reference, so it must outlive the host. Both calls pass straight
  // through, with no queue in between: by the time a timer's setter returns, the scheduler has
  // already heard of the change.
  explicit SchedulerHost(Scheduler& scheduler) : scheduler_(scheduler) {}
  void TimerChanged(TTimer& timer) override { scheduler_.Changed(timer); }
  void TimerDestroyed(TTimer& timer) override { scheduler_.Removed(timer); }

 private:
  Scheduler& scheduler_;
};

struct Firing {
  std::string name;
  Scheduler::Time at;
  bool operator==(const Firing&) const = default;
};

// Lets a failed comparison print as "Fast@300" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Firing& f) { return out << f.name << "@" << f.at; }

class SchedulerTest : public ::testing::Test {
 protected:
  // Only the timer host is installed. The form exists already, but the timers are created in the
  // test bodies, after this has run, so their changes reach the scheduler.
  void SetUp() override { Services().Install(nullptr, nullptr, nullptr, &host, nullptr); }
  void TearDown() override {
    // The form goes first, while the host is still installed, so that timers destroyed with it can
    // still report to the scheduler.
    form->Destroy();
    Services().Install(nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  // A timer of the form that logs each firing with the clock's time.
  TTimer* AddTimer(const std::string& name, std::int32_t interval, bool enabled = true) {
    auto* timer = new TTimer(form);
    timer->SetName(name);
    timer->SetEnabled(enabled);
    timer->SetInterval(interval);
    // The name is captured by value because the handler runs long after the argument of this call
    // is gone.
    timer->OnTimer = TNotifyEvent(name + "Timer", [this, name](TObject*) { fired.push_back({name, scheduler.Now()}); });
    return timer;
  }

  // Must stay above the host, which binds a reference to it on construction.
  Scheduler scheduler;
  SchedulerHost host{scheduler};
  TForm* form = new TForm(nullptr);
  std::vector<Firing> fired;
};

TEST(SchedulerAfter, HoldsAtTheEndOfTimeAndNeverGoesBack) {
  constexpr auto kEnd = Scheduler::kEndOfTime;
  struct Case {
    Scheduler::Time now;
    std::int64_t span;
    Scheduler::Time expected;
  };
  // A negative span counts as zero (1000 - 5 stays 1000). The last case lands one short of the end
  // and so shows that only sums reaching past the end are clamped.
  const Case cases[] = {
      {0, 91, 91},     {1000, 0, 1000}, {1000, -5, 1000},   {kEnd - 91, 91, kEnd},     {kEnd - 90, 91, kEnd},
      {1, kEnd, kEnd}, {kEnd, 1, kEnd}, {kEnd, kEnd, kEnd}, {kEnd - 92, 91, kEnd - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Scheduler::After(c.now, c.span), c.expected) << c.now << " + " << c.span;
}

TEST_F(SchedulerTest, TimersDueAtTheSameInstantFireInTheOrderTheyWereCreated) {
  // Created Control, Ghost, Fire; the 1000 ms ones meet the 91 ms one at 91 s.
  AddTimer("Control", 91);
  AddTimer("Ghost", 1000);
  AddTimer("Fire", 1000);
  scheduler.Adopt(*form);
  // Stops one millisecond short, so that clearing the log leaves only the firings of the shared
  // instant. 91,000 is the first time both intervals divide: 1000 times 91 and 91 times 1000.
  scheduler.AdvanceTo(90'999);
  fired.clear();
  scheduler.AdvanceTo(91'000);
  const std::vector<Firing> expected{{"Control", 91'000}, {"Ghost", 91'000}, {"Fire", 91'000}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(scheduler.Now(), 91'000);
}

TEST_F(SchedulerTest, FiresEachIntervalEarliestFirstAndLandsOnTheTarget) {
  AddTimer("Slow", 250);
  AddTimer("Fast", 100);
  AddTimer("Off", 50, false);
  scheduler.Adopt(*form);
  // At 500 both timers are due and Slow, created first, goes first. The clock then moves on to 520
  // although nothing fires there.
  scheduler.Advance(520);
  const std::vector<Firing> expected{{"Fast", 100}, {"Fast", 200}, {"Slow", 250}, {"Fast", 300},
                                     {"Fast", 400}, {"Slow", 500}, {"Fast", 500}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(scheduler.Now(), 520);
  // Checked before it is dereferenced, since there may be no next time. Fast is due at 600, Slow
  // only at 750.
  ASSERT_TRUE(scheduler.NextDue());
  EXPECT_EQ(*scheduler.NextDue(), 600);
}

TEST_F(SchedulerTest, AHandlerThatChangesATimerReschedulesItFromNow) {
  TTimer* slow = AddTimer("Slow", 1000);
  TTimer* fast = AddTimer("Fast", 300);
  scheduler.Adopt(*form);
  // At 300 the fast timer restarts the slow one: due at 1300, not 1000.
  fast->OnTimer = TNotifyEvent("Handler", [&](TObject*) {
    fired.push_back({"Fast", scheduler.Now()});
    // Without this condition every later tick of Fast would restart Slow again, and Slow would not
    // be due by 1300.
    if (scheduler.Now() == 300) {
      slow->SetEnabled(false);
      slow->SetEnabled(true);
    }
  });
  scheduler.AdvanceTo(1300);
  const std::vector<Firing> expected{{"Fast", 300}, {"Fast", 600}, {"Fast", 900}, {"Fast", 1200}, {"Slow", 1300}};
  EXPECT_EQ(fired, expected);
}

TEST_F(SchedulerTest, ABoxThatRunsTheClockFromAHandlerLeavesItWhereTheBoxClosed) {
  TTimer* opener = AddTimer("Opener", 100);
  AddTimer("Ghost", 150);
  scheduler.Adopt(*form);
  // The first tick opens a box that stays open for 400 ms: the ghost fires
  // inside it, and the outer advance, aimed at 120, ends at 500.
  opener->OnTimer = TNotifyEvent("Handler", [&](TObject*) {
    fired.push_back({"Opener", scheduler.Now()});
    // The inner advance runs from 100 to 500. The condition keeps the ticks at 200, 300, 400 and
    // 500, which come inside it, from opening boxes of their own.
    if (scheduler.Now() == 100) scheduler.Advance(400);
  });
  scheduler.AdvanceTo(120);
  const std::vector<Firing> expected{{"Opener", 100}, {"Ghost", 150},  {"Opener", 200}, {"Opener", 300},
                                     {"Ghost", 300},  {"Opener", 400}, {"Ghost", 450},  {"Opener", 500}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(scheduler.Now(), 500);
}

TEST_F(SchedulerTest, TheClockSaturatesAndATimerPastTheEndOfTimeNeverFires) {
  TTimer* clock = AddTimer("Clock", 91, false);
  TTimer* ghost = AddTimer("Ghost", 1000, false);
  scheduler.Adopt(*form);
  // Leaves zero first, so that the next span added to the clock exceeds 64 bits and has to be
  // clamped.
  scheduler.Advance(1);
  scheduler.Advance(INT64_MAX);
  EXPECT_EQ(scheduler.Now(), Scheduler::kEndOfTime);
  // Enabled at the end of time: their next time does not exist.
  clock->SetEnabled(true);
  ghost->SetEnabled(true);
  // A clamped time would be the end of time itself; the timers must not be listed as due there.
  EXPECT_FALSE(scheduler.NextDue());
  scheduler.Advance(INT64_MAX);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(scheduler.Now(), Scheduler::kEndOfTime);
}

TEST_F(SchedulerTest, ATimerThatWouldRunIntoTheEndOfTimeStopsBeforeIt) {
  TTimer* clock = AddTimer("Clock", 1000, false);
  scheduler.Adopt(*form);
  // The timer is still off during this jump, so nothing fires on the way. Enabled 2500 before the
  // end, it ticks at 1500 and 500 before it; a third tick would lie 500 beyond.
  scheduler.Advance(Scheduler::kEndOfTime - 2500);
  clock->SetEnabled(true);
  scheduler.Advance(INT64_MAX);
  const std::vector<Firing> expected{{"Clock", Scheduler::kEndOfTime - 1500}, {"Clock", Scheduler::kEndOfTime - 500}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(scheduler.Now(), Scheduler::kEndOfTime);
}

TEST_F(SchedulerTest, NothingFiresWhileHaltedAndTheClockStays) {
  TTimer* closer = AddTimer("Closer", 100);
  AddTimer("Other", 100);
  scheduler.Adopt(*form);
  bool closed = false;
  scheduler.Halted = [&] { return closed; };
  closer->OnTimer = TNotifyEvent("Handler", [&](TObject*) {
    fired.push_back({"Closer", scheduler.Now()});
    closed = true;
  });
  // Closer was created first, so it halts the scheduler before Other gets its turn at the same
  // instant. The clock stays at 100 and does not go on to 1000.
  scheduler.Advance(1000);
  const std::vector<Firing> expected{{"Closer", 100}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(scheduler.Now(), 100);
}

TEST_F(SchedulerTest, ADestroyedTimerIsForgotten) {
  TTimer* gone = AddTimer("Gone", 100);
  AddTimer("Stays", 300);
  scheduler.Adopt(*form);
  scheduler.Advance(150);
  gone->Destroy();
  // Runs from 150 to 650. Gone would have been due again at 200, but only Stays fires, at 300 and
  // 600.
  scheduler.Advance(500);
  const std::vector<Firing> expected{{"Gone", 100}, {"Stays", 300}, {"Stays", 600}};
  EXPECT_EQ(fired, expected);
}

}  // namespace
}  // namespace vesk
