// Gamepads, through SDL's game-controller API: events only, no SDL window.
// A pad plays as the keyboard does: the D-pad and the left stick (past a
// dead zone) press and release the arrow keys, A and Start press Enter and
// B presses Escape, each sent as a key event to the widget with the focus
// (the game's window, or the box that is open). So the game, its clock's
// key polls and a recording see exactly what the same keys give.
//
// SDL is loaded when the game starts; without it, or without a pad, nothing
// changes. Pads may come and go while the game runs.
#pragma once

#include <QTimer>
#include <deque>
#include <map>
#include <memory>
#include <utility>

namespace vesk {

class Gamepad final {
 public:
  Gamepad();
  ~Gamepad();
  Gamepad(const Gamepad&) = delete;
  Gamepad& operator=(const Gamepad&) = delete;

  // False when SDL could not be loaded or started: then this does nothing.
  bool Available() const { return sdl_ != nullptr; }
  int PadCount() const { return static_cast<int>(pads_.size()); }

  // Reads what the pads did since the last call (the timer calls it).
  void Poll();

  // How far (of 32767) the stick must lean to count.
  static constexpr int kDeadZone = 12000;

 private:
  struct Sdl;
  struct Pad {
    void* controller = nullptr;
    unsigned directions = 0;  // from the D-pad
    unsigned stick = 0;       // from the left stick
  };
  void Added(int deviceIndex);
  void Removed(int instance);
  void Button(int instance, int button, bool down);
  void Axis(int instance, int axis, int value);
  // Presses and releases the arrow keys so that those held are `directions`
  // of all pads together.
  void Follow();
  void Rearm();
  // Sends the keys in the order the pads gave them. A key may open a box,
  // whose loop polls the pads again: that poll sends on from the queue, so
  // the box can be answered and no key overtakes an earlier one.
  void SendPending();

  std::unique_ptr<Sdl> sdl_;
  std::map<int, Pad> pads_;                   // by SDL's instance id
  unsigned held_ = 0;                         // arrow keys held by the pads
  std::deque<std::pair<int, bool>> pending_;  // Qt key, pressed
  QTimer poll_;
};

}  // namespace vesk
