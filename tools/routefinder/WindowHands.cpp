/*
 * Drives the real game window with xdotool keys and clicks while a GameSession follows the same
 * play from the recording the window writes. Follow feeds new recording lines to the session, and
 * the other steps lean on it: clicks take their coordinates from the session's form, and spikes
 * are answered from its hero. Boxes are found as a second visible window of the same process,
 * answered by their title and waited on until they close. Start goes through the start panel once,
 * then each Move presses one key and returns when a box was answered or the recording shows the
 * tick has passed.
 */
#include "tools/routefinder/WindowHands.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "game/Unit1.h"
#include "kit/VeskSpikes.h"

namespace vesk::route {

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Wraps text as one shell word: a quote inside ends the string, adds an escaped quote and opens it
// again, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Gives back what the command printed, less trailing newlines, so that a window id compares equal
// to window_. The exit status is dropped, and a pipe that can't be opened reads as empty output.
std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

namespace {

void X(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

bool StartsWith(const std::string& line, const char* word) { return line.rfind(word, 0) == 0; }

}  // namespace

WindowHands::WindowHands(std::string recording, std::string pid, std::string window)
    : recording_(std::move(recording)), pid_(std::move(pid)), window_(std::move(window)) {}

void WindowHands::Follow(GameSession& session) {
  std::ifstream file(recording_, std::ios::binary);
  file.seekg(static_cast<std::streamoff>(read_));
  const std::string data((std::istreambuf_iterator<char>(file)), {});
  // The window may be in the middle of writing a line. Only whole lines are taken, and read_
  // advances past those alone, so the next call reads the unfinished tail again from its start.
  const std::size_t complete = data.rfind('\n');
  if (complete == std::string::npos) return;
  const std::string lines = data.substr(0, complete + 1);
  read_ += lines.size();
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) lines_.push_back(line);
  if (!session.Follow(lines)) throw std::runtime_error("the session cannot follow the window: " + session.Failure());
}

// ---- Boxes ------------------------------------------------------------------

std::string WindowHands::OpenBox() const {
  // A search that matches nothing leaves no words to read, which ends as the empty string: no box.
  std::istringstream windows(Run("xdotool search --onlyvisible --pid " + pid_ + " 2>/dev/null"));
  for (std::string w; windows >> w;)
    if (w != window_) return w;
  return "";
}

void WindowHands::WaitForBox() const {
  for (int i = 0; i < 2000 && OpenBox().empty(); ++i) Pause(5);
  if (OpenBox().empty()) throw std::runtime_error("no box opened");
  Pause(150);  // until it takes keys
}

// Returns as soon as a different box, or none, is found, so a box that opens straight after this
// one counts as closing it.
void WindowHands::WaitTillClosed(const std::string& box) const {
  for (int i = 0; i < 2000; ++i) {
    if (OpenBox() != box) return;
    Pause(5);
  }
  throw std::runtime_error("a box stays open");
}

std::string WindowHands::SpikesAnswer(GameSession& session) const {
  // The window's recording has not got the press that hit the spikes yet:
  // they lie one or two steps on from where the session's hero stands.
  const TVesk& hero = session.Hero();
  // With the hero at left 100 and a step to the right, this tries 110, then 120, and the present
  // place 100 last.
  for (int k : {1, 2, 0}) {
    const TRect at{hero.Left() + k * dx_, hero.Top() + k * dy_, hero.Left() + k * dx_ + hero.Width(),
                   hero.Top() + k * dy_ + hero.Height()};
    // Backwards, as the kit walks the scene list, so that where several spikes touch the last in
    // scene order gives the number.
    for (int i = hero.SceneObjects->Count() - 1; i >= 0; --i) {
      auto* spikes = dynamic_cast<TVeskSpikes*>(hero.SceneObjects->Objects(i));
      if (spikes && !spikes->Destroyed() && RectsTouch(at, spikes->BoundsRect()))
        return std::to_string(spikes->Correct());
    }
  }
  throw std::runtime_error("spikes asked, but none lie ahead of the hero");
}

void WindowHands::Answer(GameSession& session, const std::string& box) {
  Pause(120);
  const std::string title = Run("xdotool getwindowname " + box);
  // No window manager gives a new box the focus.
  X("xdotool windowfocus " + box);
  Pause(100);
  if (title == "You hit spikes!") {
    // Selecting everything first makes the typed text replace whatever the field holds.
    X("xdotool key ctrl+a; xdotool type --delay 20 " + SpikesAnswer(session) + "; xdotool key Return");
  } else if (title == TForm1::RiddleCaption) {
    X("xdotool key ctrl+a; xdotool type --delay 20 time; xdotool key Return");
  } else if (title == "Confirm") {
    // Anything but "yes" declines, and so does having no tradeAnswer_ set.
    const std::string answer = tradeAnswer_ ? tradeAnswer_() : "no";
    X(std::string("xdotool key ") + (answer == "yes" ? "alt+y" : "alt+n"));
  } else {
    X("xdotool key Return");  // a message
  }
  WaitTillClosed(box);
}

void WindowHands::Settle(GameSession& session) {
  // Until no box has opened for a while.
  auto quiet = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - quiet < std::chrono::milliseconds(800)) {
    if (const std::string box = OpenBox(); !box.empty()) {
      Answer(session, box);
      // Each answer starts the 800 ms afresh, since closing one box may bring up the next.
      quiet = std::chrono::steady_clock::now();
    }
    Pause(10);
  }
  Follow(session);
}

void WindowHands::Refocus(GameSession& session) {
  // Nobody gives the focus back when a box closes.
  if (Run("xdotool getwindowfocus") == window_) return;
  X("xdotool windowfocus " + window_);
  Pause(150);
  Follow(session);
}

// ---- The start panel --------------------------------------------------------

void WindowHands::Click(GameSession& session, const std::string& label) {
  auto* control = dynamic_cast<TControl*>(session.Form().FindComponent(label));
  if (!control || !control->Parent()) throw std::runtime_error("no label " + label);
  const TControl* panel = control->Parent();
  // xdotool wants window coordinates, while a control's Left counts from its panel: a panel at 20
  // with a label at 30 that is 40 wide gives 20 + 30 + 20 = 70, the label's middle.
  const int x = panel->Left() + control->Left() + control->Width() / 2;
  const int y = panel->Top() + control->Top() + control->Height() / 2;
  X("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

// Empty text cancels the box with Escape instead of entering an empty password.
void WindowHands::TypeInPasswordBox(const std::string& text) {
  WaitForBox();
  const std::string box = OpenBox();
  X("xdotool windowfocus " + box);
  Pause(60);
  if (text.empty())
    X("xdotool key Escape");
  else
    X("xdotool key ctrl+a; xdotool type --delay 8 " + Quoted(text) + "; xdotool key Return");
  WaitTillClosed(box);
  Pause(60);
}

void WindowHands::FocusAwayAndBack(GameSession& session) {
  // The output of xmessage goes to /dev/null so that it doesn't hold the pipe open; otherwise Run
  // would wait until xmessage exits. What Run returns is the process id, needed for the kill
  // below.
  const std::string away = Run("(xmessage -geometry +0+0 elsewhere >/dev/null 2>&1 & echo $!)");
  std::string other;
  for (int i = 0; i < 400 && other.empty(); ++i, Pause(5))
    other = Run("xdotool search --onlyvisible --name '^xmessage$' 2>/dev/null | head -1");
  if (other.empty()) throw std::runtime_error("xmessage shows no window");
  X("xdotool windowfocus " + other);
  Pause(600);
  X("xdotool windowfocus " + window_);
  Pause(400);
  X("kill " + away);
  Pause(300);
  Follow(session);
}

void WindowHands::Start(GameSession& session, const std::vector<std::string>& codes, const std::string& entry) {
  // A little of everything a player's hands do on the start panel: keys
  // tapped, Left held until it repeats, two keys held together, the focus
  // taken by another program and given back, a password box cancelled.
  X("xdotool windowfocus " + window_);
  Pause(500);
  X("xdotool key Left");
  Pause(300);
  X("xdotool key Down");
  Pause(300);
  X("xdotool keydown Left");
  Pause(1200);
  X("xdotool keyup Left");
  Pause(300);
  X("xdotool keydown Up keydown Right");
  Pause(400);
  X("xdotool keyup Right keyup Up");
  Pause(300);
  FocusAwayAndBack(session);
  Click(session, "PasswordLabel");
  TypeInPasswordBox("");
  for (const std::string& code : codes) {
    Click(session, "PasswordLabel");
    TypeInPasswordBox(code);
  }
  // An entry that names a component of the form is clicked; any other is typed as a password.
  if (session.Form().FindComponent(entry)) {
    Click(session, entry);
  } else {
    Click(session, "PasswordLabel");
    TypeInPasswordBox(entry);
  }
  Settle(session);
  Refocus(session);
}

// ---- Moves ------------------------------------------------------------------

void WindowHands::Move(GameSession& session, const std::string& key) {
  // Set before the press, because SpikesAnswer looks ahead along this step if the key opens a
  // spikes box.
  dx_ = key == "Left" ? -10 : key == "Right" ? 10 : 0;
  dy_ = key == "Up" ? -10 : key == "Down" ? 10 : 0;
  Follow(session);
  Refocus(session);
  // Taken after the recording is caught up, so lines from earlier moves can't pass for the result
  // of this press.
  const std::size_t before = lines_.size();
  X("xdotool key " + key);
  const auto pressed = std::chrono::steady_clock::now();
  for (;;) {
    if (const std::string box = OpenBox(); !box.empty()) {
      // A box the press opened is its result; the tick's step may come later.
      Answer(session, box);
      Pause(200);
      Follow(session);
      return;
    }
    Follow(session);
    // Done once a tick has seen the key and the clock has gone on; a press
    // the tick missed (a step into a wall) writes no line of its own.
    bool keyed = false, ticked = false;
    int waits = 0;
    for (std::size_t i = before; i < lines_.size(); ++i) {
      const std::string& line = lines_[i];
      if (StartsWith(line, "key ")) keyed = true;
      if (StartsWith(line, "tap ") || StartsWith(line, "hold ")) {
        ticked = true;
      } else if (StartsWith(line, "wait ")) {
        if (ticked) return;
        // Waits before the key line don't count. "key, tap, wait" returns at its first wait, while
        // a key without a tap or hold needs three waits before it is taken as missed.
        if (keyed && ++waits >= 3) return;
      }
    }
    if (std::chrono::steady_clock::now() - pressed > std::chrono::seconds(20))
      throw std::runtime_error("the window saw no tick after a key press");
    Pause(3);
  }
}

}  // namespace vesk::route
