// The route finder's own game, following a window's recording as the window
// writes it: it must be the game vesk-sim runs from the same lines, or the
// finder would plan its presses on another game than the window's.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/routefinder/GameSession.h"
#include "script/ObjectLines.h"
#include "tools/sim/Simulator.h"

namespace vesk {
namespace {

std::string Recording() {
  std::ifstream file(std::string(VESK_SCRIPT_DIR) + "/played_level4.vsim", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), {});
  // What the window wrote, without the lines added for the transcript at the end.
  return text.substr(0, text.find("# the end of the recording"));
}

TEST(GameSessionFollowTest, FollowsARecordingInPiecesAsVeskSimRunsIt) {
  const std::string recording = Recording();
  ASSERT_NE(recording.find("\nyes\n"), std::string::npos);

  std::istringstream in(recording);
  std::ostringstream out, err;
  Simulator simulator(in, out, err, 12);
  ASSERT_EQ(simulator.Run(), Simulator::Ok) << err.str();

  route::GameSession session(12);
  // Every answer stands in the recording; the session must never need one of its own.
  session.SetAnswerer([](const route::Box&) { return std::string(); });
  // Pieces of one to seven lines, as the window flushes them.
  int lines = 1;
  for (std::size_t at = 0; at < recording.size(); lines = lines % 7 + 1) {
    std::size_t end = at;
    for (int i = 0; i < lines && end < recording.size(); ++i) end = recording.find('\n', end) + 1;
    ASSERT_TRUE(session.Follow(recording.substr(at, end - at))) << session.Failure();
    at = end;
  }
  std::string transcript;
  for (const std::string& line : session.Transcript()) transcript += line + "\n";
  EXPECT_EQ(transcript, out.str());
  EXPECT_EQ(ObjectLine(session.Hero()), ObjectLine(*simulator.Form()->Vesk));
  EXPECT_EQ(StatusLines(session.Form()), StatusLines(*simulator.Form()));
  EXPECT_EQ(session.ConfirmsAnswered(), 2);
}

TEST(GameSessionFollowTest, RefusesWhatNoRecordingHolds) {
  struct Case {
    const char* lines;
    const char* why;
  } cases[] = {
      {"step Left\n", "a command no player gives"},
      {"place 10 10\n", "a command no player gives"},
      {"status\n", "a command the window does not write"},
      {"wait -5\n", "a malformed line"},
      {"tap\n", "a malformed line"},
  };
  for (const Case& c : cases) {
    route::GameSession session(1);
    EXPECT_FALSE(session.Follow(c.lines)) << c.why << ": " << c.lines;
    EXPECT_FALSE(session.Failure().empty()) << c.lines;
  }
}

}  // namespace
}  // namespace vesk
