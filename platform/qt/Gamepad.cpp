#include "platform/qt/Gamepad.h"

#include <SDL2/SDL.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <vector>

#include "shell/PadMap.h"

namespace vesk {
namespace {

// The keys a pad's meaning is sent as.
Qt::Key QtKeyOf(shell::Key key) {
  switch (key) {
    case shell::Key::Left:
      return Qt::Key_Left;
    case shell::Key::Right:
      return Qt::Key_Right;
    case shell::Key::Up:
      return Qt::Key_Up;
    case shell::Key::Down:
      return Qt::Key_Down;
    case shell::Key::Enter:
      return Qt::Key_Return;
    case shell::Key::Escape:
      return Qt::Key_Escape;
    default:
      return Qt::Key_unknown;
  }
}

shell::PadButton PadButtonOf(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return shell::PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return shell::PadButton::DpadRight;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return shell::PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return shell::PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_A:
      return shell::PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return shell::PadButton::B;
    case SDL_CONTROLLER_BUTTON_START:
      return shell::PadButton::Start;
    default:
      return shell::PadButton::Other;
  }
}

shell::PadAxis PadAxisOf(int axis) {
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) return shell::PadAxis::LeftX;
  if (axis == SDL_CONTROLLER_AXIS_LEFTY) return shell::PadAxis::LeftY;
  return shell::PadAxis::Other;
}

// SDL's virtual pads have no device node to wake us: while one is open, the
// pads are read this often, and once they have been still for a while, less
// often, so that a pad left alone costs little.
constexpr int kPollWithoutNode = 10;
constexpr int kPollWithoutNodeStill = 250;
constexpr qint64 kStillAfter = 2000;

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

// "js0", "event12": the prefix and a number.
bool Numbered(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
  for (const char c : name.substr(prefix.size()))
    if (c < '0' || c > '9') return false;
  return true;
}

// A small file of the kernel's, whole, or empty when it cannot be read.
std::string ReadSmallFile(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return text;
  char buffer[1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || text.size() > 8 * sizeof buffer) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads what a device node holds, only to clear it: SDL reads its own copy.
// False when the node is gone.
bool Drain(int fd) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) continue;
    if (got < 0 && errno == EINTR) continue;
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

}  // namespace

// The few SDL calls used, looked up in the shared library at run time.
struct Gamepad::Sdl {
  static constexpr Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS;

  void* library = nullptr;
  decltype(&SDL_SetHint) SetHint = nullptr;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_PumpEvents) PumpEvents = nullptr;
  decltype(&SDL_PeepEvents) PeepEvents = nullptr;
  decltype(&SDL_IsGameController) IsGameController = nullptr;
  decltype(&SDL_GameControllerOpen) GameControllerOpen = nullptr;
  decltype(&SDL_GameControllerClose) GameControllerClose = nullptr;
  decltype(&SDL_GameControllerGetJoystick) GameControllerGetJoystick = nullptr;
  decltype(&SDL_GameControllerPath) GameControllerPath = nullptr;
  decltype(&SDL_JoystickInstanceID) JoystickInstanceID = nullptr;

  ~Sdl() {
    if (QuitSubSystem) QuitSubSystem(kSubsystems);
    if (library) dlclose(library);
  }

  static std::unique_ptr<Sdl> Load() {
    auto sdl = std::make_unique<Sdl>();
    sdl->library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!sdl->library) return nullptr;
    bool all = true;
    const auto find = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(sdl->library, name));
      all = all && function != nullptr;
    };
    find(sdl->SetHint, "SDL_SetHint");
    find(sdl->InitSubSystem, "SDL_InitSubSystem");
    find(sdl->QuitSubSystem, "SDL_QuitSubSystem");
    find(sdl->PumpEvents, "SDL_PumpEvents");
    find(sdl->PeepEvents, "SDL_PeepEvents");
    find(sdl->IsGameController, "SDL_IsGameController");
    find(sdl->GameControllerOpen, "SDL_GameControllerOpen");
    find(sdl->GameControllerClose, "SDL_GameControllerClose");
    find(sdl->GameControllerGetJoystick, "SDL_GameControllerGetJoystick");
    find(sdl->GameControllerPath, "SDL_GameControllerPath");
    find(sdl->JoystickInstanceID, "SDL_JoystickInstanceID");
    if (!all) {
      sdl->QuitSubSystem = nullptr;
      return nullptr;
    }
    // SDL has no window of ours to be focused: its events come all the same.
    sdl->SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Qt handles the signals.
    sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The pads' event devices are all it needs: no raw HID devices, and no
    // udev; it watches the device folder itself, as we do.
    sdl->SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    sdl->SetHint("SDL_JOYSTICK_DISABLE_UDEV", "1");
    if (!StartAlone(*sdl)) {
      sdl->QuitSubSystem = nullptr;
      return nullptr;
    }
    return sdl;
  }

  // SDL connects to the session bus as it starts, which its joysticks never
  // use. With no bus's address given, the D-Bus library would start a helper
  // process to find one on the X display; it does not try without a display,
  // so SDL starts with an empty one (it opens no window), and the player's
  // is put back. Other threads run by now: the variable is only ever
  // replaced, never added or removed, so the environment's list stays where
  // it is.
  static bool StartAlone(Sdl& sdl) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* display = std::getenv("DISPLAY");
    const bool hide = display && *display && (!address || !*address);
    const std::string kept = hide ? display : "";
    if (hide) ::setenv("DISPLAY", "", 1);
    const bool started = sdl.InitSubSystem(kSubsystems) == 0;
    if (hide) ::setenv("DISPLAY", kept.c_str(), 1);
    return started;
  }
};

bool Gamepad::HasPadButtons(std::string_view capabilities) {
  // BTN_JOYSTICK to BTN_THUMBR: a joystick's buttons and then a gamepad's.
  constexpr unsigned kFirst = BTN_JOYSTICK, kLast = BTN_THUMBR;
  constexpr unsigned kWordBits = sizeof(unsigned long) * CHAR_BIT;
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < capabilities.size()) {
    const std::size_t start = capabilities.find_first_not_of(" \t\n", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(capabilities.find_first_of(" \t\n", start), capabilities.size());
    words.push_back(capabilities.substr(start, end - start));
    at = end;
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[words.size() - 1 - i];  // the last holds bits 0 up
    unsigned long bits = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), bits, 16);
    if (error != std::errc() || end != word.data() + word.size()) return false;
    for (unsigned bit = 0; bit < kWordBits; ++bit) {
      const std::size_t code = i * kWordBits + bit;
      if ((bits >> bit & 1) && code >= kFirst && code <= kLast) return true;
    }
  }
  return false;
}

bool Gamepad::JoystickPresent(const Places& places) {
  DIR* folder = ::opendir(places.devices.c_str());
  if (!folder) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = ::readdir(folder);
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (Numbered(name, "js"))
      found = true;
    else if (Numbered(name, "event"))
      found = HasPadButtons(ReadSmallFile(places.classes + '/' + entry->d_name + "/device/capabilities/key"));
  }
  ::closedir(folder);
  return found;
}

void Gamepad::PrepareEnvironment() {
  // Read by SDL from the environment alone: its raw HID devices' layer
  // starts even when none is used, and then asks udev for them.
  ::setenv("SDL_HIDAPI_JOYSTICK_DISABLE_UDEV", "1", 0);
}

Gamepad::Gamepad(Start start) : Gamepad(start, Places()) {}

Gamepad::Gamepad(Start start, Places places) : places_(std::move(places)) {
  lastEvent_.start();
  QObject::connect(&poll_, &QTimer::timeout, &context_, [this] { Poll(); });
  WatchDevices();
  if (start == Start::Now || JoystickPresent(places_)) Open();
}

Gamepad::~Gamepad() {
  poll_.stop();
  for (auto& [instance, pad] : pads_) {
    if (sdl_) sdl_->GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
    pad.wakes.reset();  // no signal of its is being handled now
    Forget(pad);
  }
  pads_.clear();
  devicesNotifier_.reset();
  if (inotify_ >= 0) ::close(inotify_);
}

void Gamepad::Open() {
  if (sdl_ || sdlFailed_) return;
  sdl_ = Sdl::Load();
  sdlFailed_ = !sdl_;
  Poll();
}

void Gamepad::WatchDevices() {
  if (inotify_ < 0) {
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Without a watch a pad that is there at the start is still found.
    if (inotify_ < 0) return;
    devicesNotifier_ = std::make_unique<QSocketNotifier>(inotify_, QSocketNotifier::Read);
    QObject::connect(devicesNotifier_.get(), &QSocketNotifier::activated, &context_, [this] { DevicesChanged(); });
  }
  constexpr std::uint32_t kDeviceEvents =
      IN_CREATE | IN_DELETE | IN_MOVE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  const auto watchFolder = [this] {
    devicesWatch_ = ::inotify_add_watch(inotify_, places_.devices.c_str(), kDeviceEvents);
    if (devicesWatch_ >= 0 && parentWatch_ >= 0) {
      ::inotify_rm_watch(inotify_, parentWatch_);
      parentWatch_ = -1;
    }
    return devicesWatch_ >= 0;
  };
  if (devicesWatch_ >= 0 || watchFolder()) return;
  // A machine with no input devices may have no folder for them: its
  // parent tells when it comes, and it may have come meanwhile.
  if (parentWatch_ < 0)
    parentWatch_ =
        ::inotify_add_watch(inotify_, ParentOf(places_.devices).c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
  watchFolder();
}

void Gamepad::DevicesChanged() {
  const std::string folderName = NameOf(places_.devices);
  bool devices = false, folder = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(inotify_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (const char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      at += sizeof(inotify_event) + event->len;
      if (event->wd == devicesWatch_ && devicesWatch_ >= 0) {
        if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
          // The folder went: back to waiting for it.
          ::inotify_rm_watch(inotify_, devicesWatch_);
          devicesWatch_ = -1;
          folder = true;
        }
        devices = true;
      } else if (event->wd == parentWatch_ && parentWatch_ >= 0 && event->len > 0 && folderName == event->name) {
        folder = true;
      }
    }
  }
  if (folder) WatchDevices();
  if (!devices && !folder) return;
  // Once started, SDL sees the change through its own watch.
  if (sdl_)
    Poll();
  else if (!sdlFailed_ && JoystickPresent(places_))
    Open();
}

void Gamepad::Poll() {
  if (!sdl_) return;
  sdl_->PumpEvents();
  SDL_Event events[64];
  for (;;) {
    const int count = sdl_->PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (count <= 0) break;
    lastEvent_.start();
    for (int i = 0; i < count; ++i) {
      const SDL_Event& event = events[i];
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
  }
  UpdatePolling();
  if (!pending_.empty()) QueueSend();
}

void Gamepad::QueueSend() {
  if (sendQueued_) return;
  sendQueued_ = true;
  QMetaObject::invokeMethod(
      &context_, [this] { SendPending(); }, Qt::QueuedConnection);
}

void Gamepad::SendPending() {
  sendQueued_ = false;
  while (!pending_.empty()) {
    const auto [key, down] = pending_.front();
    pending_.pop_front();
    // Should this key open a box, the box's loop sends the rest.
    if (!pending_.empty()) QueueSend();
    SendKey(static_cast<Qt::Key>(key), down);
  }
}

void Gamepad::UpdatePolling() {
  bool wanted = false;
  for (const auto& [instance, pad] : pads_) wanted = wanted || !pad.wakes;
  if (!wanted) {
    poll_.stop();
    return;
  }
  const int interval = lastEvent_.elapsed() < kStillAfter ? kPollWithoutNode : kPollWithoutNodeStill;
  if (!poll_.isActive() || poll_.interval() != interval) poll_.start(interval);
}

void Gamepad::ListenTo(Pad& pad) {
  const char* path = sdl_->GameControllerPath(static_cast<SDL_GameController*>(pad.controller));
  if (!path) return;
  pad.node = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (pad.node < 0) return;
  pad.wakes = std::make_unique<QSocketNotifier>(pad.node, QSocketNotifier::Read);
  QSocketNotifier* wakes = pad.wakes.get();
  const int node = pad.node;
  QObject::connect(wakes, &QSocketNotifier::activated, &context_, [this, wakes, node] {
    // A node that is gone stays quiet: SDL tells of the removal.
    if (!Drain(node)) wakes->setEnabled(false);
    Poll();
  });
}

void Gamepad::Forget(Pad& pad) {
  if (pad.wakes) {
    // It may be the notifier whose signal is being handled.
    pad.wakes->setEnabled(false);
    pad.wakes.release()->deleteLater();
  }
  if (pad.node >= 0) ::close(pad.node);
  pad.node = -1;
}

void Gamepad::Added(int deviceIndex) {
  if (!sdl_->IsGameController(deviceIndex)) return;
  SDL_GameController* controller = sdl_->GameControllerOpen(deviceIndex);
  if (!controller) return;
  const int instance = sdl_->JoystickInstanceID(sdl_->GameControllerGetJoystick(controller));
  if (pads_.count(instance)) {
    sdl_->GameControllerClose(controller);  // opened twice; SDL counts it
    return;
  }
  Pad& pad = pads_[instance];
  pad.controller = controller;
  ListenTo(pad);
}

void Gamepad::Removed(int instance) {
  const auto found = pads_.find(instance);
  if (found == pads_.end()) return;
  sdl_->GameControllerClose(static_cast<SDL_GameController*>(found->second.controller));
  Forget(found->second);
  pads_.erase(found);
  // What a pulled-out pad held is let go.
  Follow();
}

void Gamepad::Button(int instance, int button, bool down) {
  const auto found = pads_.find(instance);
  if (found == pads_.end()) return;
  Pad& pad = found->second;
  const shell::PadMeaning meaning = shell::MeaningOf(PadButtonOf(button));
  if (meaning.key != shell::Key::Other) {
    pending_.emplace_back(QtKeyOf(meaning.key), down);
    return;
  }
  if (!meaning.direction) return;
  pad.directions = down ? pad.directions | meaning.direction : pad.directions & ~meaning.direction;
  Follow();
}

void Gamepad::Axis(int instance, int axis, int value) {
  const auto found = pads_.find(instance);
  if (found == pads_.end()) return;
  const shell::PadAxis which = PadAxisOf(axis);
  if (which == shell::PadAxis::Other) return;
  Pad& pad = found->second;
  pad.stick = shell::StickDirections(pad.stick, which, value);
  Follow();
}

void Gamepad::Follow() {
  unsigned wanted = 0;
  for (const auto& [instance, pad] : pads_) wanted |= pad.directions | pad.stick;
  for (const auto& [key, down] : shell::ArrowChanges(held_, wanted)) pending_.emplace_back(QtKeyOf(key), down);
  held_ = wanted;
}

}  // namespace vesk
