// Gamepads, through SDL's game-controller API: events only, no SDL window.
// A pad plays as the keyboard does, by the shell's mapping of its buttons
// to keys (shell/PadMap.h), each key sent as a key event to the widget with the focus
// (the game's window, or the box that is open). So the game, its clock's
// key polls and a recording see exactly what the same keys give.
//
// Until a pad is plugged in this costs a watch on the folder of input
// devices and nothing else: no SDL, no timer. SDL is loaded when a joystick
// shows up there (or at once, when asked: SDL's virtual pads have no
// device), and each pad's device node wakes the game when the pad does
// something. Pads may come and go while the game runs.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "shell/PadMap.h"

namespace vesk {

class Gamepad final {
 public:
  enum class Start {
    WhenAPadIsThere,  // SDL is loaded once a joystick's device is there
    Now,              // SDL is loaded at once
  };
  // Where the device nodes appear and where the kernel describes them.
  struct Places {
    std::string devices = "/dev/input";
    std::string classes = "/sys/class/input";
  };

  // What SDL reads from the environment when it starts, set while the
  // process has no other thread (before the application object).
  static void PrepareEnvironment();

  explicit Gamepad(Start start = Start::WhenAPadIsThere);
  Gamepad(Start start, Places places);
  ~Gamepad();
  Gamepad(const Gamepad&) = delete;
  Gamepad& operator=(const Gamepad&) = delete;

  // Whether SDL is loaded and started; until then nothing reads a pad.
  bool Opened() const { return sdl_ != nullptr; }
  // Whether the devices' folder, or while it is missing its parent, is watched.
  bool Watching() const { return devicesWatch_ >= 0 || parentWatch_ >= 0; }
  int PadCount() const { return static_cast<int>(pads_.size()); }
  // Whether a timer reads the pads: only while a pad without a device node
  // of its own (SDL's virtual ones) is open.
  bool Polling() const { return poll_.isActive(); }

  // Reads what the pads did since the last call. The keys they give are
  // sent from the event loop afterwards, never from inside this call, so
  // that a box a key opens finds its own loop reading the pads on.
  void Poll();

  // How far (of 32767) the stick must lean to count.
  static constexpr int kDeadZone = shell::kPadDeadZone;

  // Whether an input device's key capabilities, as the kernel lists them
  // (hexadecimal words, the highest first), include a joystick's or a
  // gamepad's buttons.
  static bool HasPadButtons(std::string_view capabilities);
  // Whether the folder holds a joystick: a joystick node (js0, js1, ...), or
  // an event device whose capabilities include a pad's buttons.
  static bool JoystickPresent(const Places& places);

 private:
  struct Sdl;
  struct Pad {
    void* controller = nullptr;
    unsigned directions = 0;  // from the D-pad
    unsigned stick = 0;       // from the left stick
    int node = -1;            // the pad's device node, read only to wake us
    std::unique_ptr<QSocketNotifier> wakes;
  };
  void Open();
  void WatchDevices();
  void DevicesChanged();
  void Added(int deviceIndex);
  void Removed(int instance);
  void Button(int instance, int button, bool down);
  void Axis(int instance, int axis, int value);
  // Presses and releases the arrow keys so that those held are `directions`
  // of all pads together.
  void Follow();
  void ListenTo(Pad& pad);
  static void Forget(Pad& pad);
  void UpdatePolling();
  void QueueSend();
  // Sends the keys in the order the pads gave them. A key may open a box,
  // whose loop reads the pads again and queues another send: that send goes
  // on from the queue, so the box can be answered and no key overtakes an
  // earlier one.
  void SendPending();

  Places places_;
  std::unique_ptr<Sdl> sdl_;
  bool sdlFailed_ = false;
  int inotify_ = -1;
  int devicesWatch_ = -1;
  int parentWatch_ = -1;
  std::unique_ptr<QSocketNotifier> devicesNotifier_;
  std::map<int, Pad> pads_;                   // by SDL's instance id
  unsigned held_ = 0;                         // arrow keys held by the pads
  std::deque<std::pair<int, bool>> pending_;  // Qt key, pressed
  bool sendQueued_ = false;
  QElapsedTimer lastEvent_;  // since SDL last gave an event
  QObject context_;          // the queued sends' receiver: none outlives this
  QTimer poll_;
};

}  // namespace vesk
