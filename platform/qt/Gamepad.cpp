/*
 * Turns game controllers into key events for the Qt widgets: the D-pad and the left stick act as
 * arrow keys, A and Start as Return, B as Escape. A timer runs Poll, which drains SDL's events
 * into the state of each pad. Follow merges the pads and queues a key for each direction that
 * changed, and SendPending delivers the queue once the draining is done. SDL is looked up at run
 * time; without it no timer starts and Poll does nothing.
 */
#include "platform/qt/Gamepad.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vesk {
namespace {

// Bits of the arrow keys, in the order of the keys below.
enum Direction : unsigned { kLeft = 1, kRight = 2, kUp = 4, kDown = 8 };
constexpr Qt::Key kArrowKeys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};

// Polled this often while a pad is there; pads plugged in are seen this soon.
constexpr int kPollWithPad = 8;
constexpr int kPollWithoutPad = 250;

void SendKey(Qt::Key key, bool down) {
  // The open box first: it holds the player's attention, whatever has the focus.
  QWidget* target = QApplication::activeModalWidget();
  // The event goes straight to the widget named here and is not passed down to a child, so the
  // box's focused child is picked by hand.
  if (target && target->focusWidget()) target = target->focusWidget();
  if (!target) target = QApplication::focusWidget();
  if (!target) target = QApplication::activeWindow();
  if (!target) return;
  const QString text = key == Qt::Key_Return   ? QStringLiteral("\r")
                       : key == Qt::Key_Escape ? QStringLiteral("\x1b")
                                               : QString();
  QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, text);
  // Delivered before the call returns, so the handler has run by then and the event can live on
  // the stack.
  QCoreApplication::sendEvent(target, &event);
}

}  // namespace

// The few SDL calls used, looked up in the shared library at run time.
struct Gamepad::Sdl {
  void* library = nullptr;
  decltype(&SDL_SetHint) SetHint = nullptr;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_PollEvent) PollEvent = nullptr;
  decltype(&SDL_IsGameController) IsGameController = nullptr;
  decltype(&SDL_GameControllerOpen) GameControllerOpen = nullptr;
  decltype(&SDL_GameControllerClose) GameControllerClose = nullptr;
  decltype(&SDL_GameControllerGetJoystick) GameControllerGetJoystick = nullptr;
  decltype(&SDL_JoystickInstanceID) JoystickInstanceID = nullptr;

  // QuitSubSystem also marks a subsystem that was started: Load clears it when it gives up, and
  // then only the library is closed. The order matters, as the function lives in that library.
  ~Sdl() {
    if (QuitSubSystem) QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (library) dlclose(library);
  }

  static std::unique_ptr<Sdl> Load() {
    auto sdl = std::make_unique<Sdl>();
    sdl->library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!sdl->library) return nullptr;
    bool all = true;
    const auto find = [&](auto& function, const char* name) {
      // The pointer's own type gives the cast, so each function keeps the signature from SDL's
      // header. One missing name makes the whole load fail.
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(sdl->library, name));
      all = all && function != nullptr;
    };
    find(sdl->SetHint, "SDL_SetHint");
    find(sdl->InitSubSystem, "SDL_InitSubSystem");
    find(sdl->QuitSubSystem, "SDL_QuitSubSystem");
    find(sdl->PollEvent, "SDL_PollEvent");
    find(sdl->IsGameController, "SDL_IsGameController");
    find(sdl->GameControllerOpen, "SDL_GameControllerOpen");
    find(sdl->GameControllerClose, "SDL_GameControllerClose");
    find(sdl->GameControllerGetJoystick, "SDL_GameControllerGetJoystick");
    find(sdl->JoystickInstanceID, "SDL_JoystickInstanceID");
    if (!all) {
      sdl->QuitSubSystem = nullptr;
      return nullptr;
    }
    // SDL has no window of ours to be focused: its events come all the same.
    sdl->SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Qt handles the signals.
    sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The hints are set first so that they are in force when the subsystem starts.
    if (sdl->InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      sdl->QuitSubSystem = nullptr;
      return nullptr;
    }
    return sdl;
  }
};

Gamepad::Gamepad() : sdl_(Sdl::Load()) {
  if (!sdl_) return;
  QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
  // The first poll finds pads already plugged in, and its Rearm starts the timer.
  Poll();
}

Gamepad::~Gamepad() {
  poll_.stop();
  // The pads are closed here because sdl_, a member, is destroyed only after this body and takes
  // the library with it.
  if (sdl_)
    for (auto& [instance, pad] : pads_) sdl_->GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
  pads_.clear();
}

void Gamepad::Poll() {
  if (!sdl_) return;
  SDL_Event event;
  while (sdl_->PollEvent(&event)) {
    switch (event.type) {
      case SDL_CONTROLLERDEVICEADDED:
        Added(event.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        Removed(event.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        Button(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_CONTROLLERAXISMOTION:
        Axis(event.caxis.which, event.caxis.axis, event.caxis.value);
        break;
      default:
        break;
    }
  }
  Rearm();
  // Sending comes last, since a key can set off any amount of game code; the pad states and the
  // timer are up to date by then.
  SendPending();
}

void Gamepad::SendPending() {
  while (!pending_.empty()) {
    // Copied and removed before it is sent, so that a handler that leads back here does not send
    // the same key twice.
    const auto [key, down] = pending_.front();
    pending_.pop_front();
    SendKey(static_cast<Qt::Key>(key), down);
  }
}

void Gamepad::Rearm() {
  const int interval = pads_.empty() ? kPollWithoutPad : kPollWithPad;
  // Starting a running timer would begin its interval again, so that is done only when the
  // interval changes.
  if (!poll_.isActive() || poll_.interval() != interval) poll_.start(interval);
}

void Gamepad::Added(int deviceIndex) {
  if (!sdl_->IsGameController(deviceIndex)) return;
  SDL_GameController* controller = sdl_->GameControllerOpen(deviceIndex);
  if (!controller) return;
  // SDL names an added pad by its device index but later events by the instance id, so the id is
  // the key of pads_.
  const int instance = sdl_->JoystickInstanceID(sdl_->GameControllerGetJoystick(controller));
  if (pads_.count(instance)) {
    sdl_->GameControllerClose(controller);  // opened twice; SDL counts it
    return;
  }
  pads_[instance].controller = controller;
}

void Gamepad::Removed(int instance) {
  const auto found = pads_.find(instance);
  if (found == pads_.end()) return;
  sdl_->GameControllerClose(static_cast<SDL_GameController*>(found->second.controller));
  pads_.erase(found);
  // What a pulled-out pad held is let go.
  Follow();
}

void Gamepad::Button(int instance, int button, bool down) {
  const auto found = pads_.find(instance);
  if (found == pads_.end()) return;
  Pad& pad = found->second;
  unsigned bit = 0;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      bit = kLeft;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      bit = kRight;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      bit = kUp;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      bit = kDown;
      break;
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_START:
      // Return and Escape are not merged across pads: each press and release is queued as it
      // comes.
      pending_.emplace_back(Qt::Key_Return, down);
      return;
    case SDL_CONTROLLER_BUTTON_B:
      pending_.emplace_back(Qt::Key_Escape, down);
      return;
    default:
      return;
  }
  // The directions are a bit set: with left and up held it is 1 | 4 = 5, and letting go of left
  // leaves 4.
  pad.directions = down ? pad.directions | bit : pad.directions & ~bit;
  Follow();
}

void Gamepad::Axis(int instance, int axis, int value) {
  const auto found = pads_.find(instance);
  if (found == pads_.end()) return;
  Pad& pad = found->second;
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
    // Both bits are cleared first, so a stick back inside the dead zone lets go, and one that
    // swings across in a single event does not hold both sides.
    pad.stick &= ~(kLeft | kRight);
    if (value <= -kDeadZone) pad.stick |= kLeft;
    if (value >= kDeadZone) pad.stick |= kRight;
  } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
    pad.stick &= ~(kUp | kDown);
    // SDL's vertical axis grows downward, so negative values mean up.
    if (value <= -kDeadZone) pad.stick |= kUp;
    if (value >= kDeadZone) pad.stick |= kDown;
  } else {
    return;
  }
  Follow();
}

void Gamepad::Follow() {
  unsigned wanted = 0;
  // A direction counts as held while any pad's D-pad or stick holds it, so letting go of one
  // source sends no release while another still holds it.
  for (const auto& [instance, pad] : pads_) wanted |= pad.directions | pad.stick;
  for (int i = 0; i < 4; ++i) {
    const unsigned bit = 1u << i;
    // Only changes are queued. With held_ at 1 (left) and wanted at 6 (right and up), the loop
    // queues left released, right pressed and up pressed, then held_ becomes 6.
    if ((wanted & bit) == (held_ & bit)) continue;
    pending_.emplace_back(kArrowKeys[i], (wanted & bit) != 0);
  }
  held_ = wanted;
}

}  // namespace vesk
