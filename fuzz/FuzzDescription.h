// What the level-reader fuzz targets share: the description's files, and
// reading a description into a fresh window through the real loader, with
// the game's own handler names.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

#include "game/Unit1.h"
#include "levels/Loader.h"
#include "levels/Resources.h"
#include "platform/headless/Headless.h"

namespace vesk::fuzz {

// The files of the description, in the order the build embeds them.
inline constexpr std::array<const char*, 8> kFiles{"Form1.yaml",   "PnlBeginner.yaml",  "PnlBrickWorld.yaml",
                                                   "PnlLev3.yaml", "PnlBlueWorld.yaml", "PnlVeskWorld.yaml",
                                                   "PnlLev5.yaml", "PnlStart.yaml"};

// Binds events by the names the game's window knows; the objects it creates
// stay the loaded window's own.
class GameHandlers final : public IDescriptionBinder {
 public:
  explicit GameHandlers(TForm1& game) : game_(game) {}
  bool FindNotifyHandler(std::string_view name, TNotifyEvent& event) override {
    return game_.FindNotifyHandler(name, event);
  }
  bool FindBeforeFightHandler(std::string_view name, TBeforeFightEvent& event) override {
    return game_.FindBeforeFightHandler(name, event);
  }
  bool FindKeyHandler(std::string_view name, TKeyEvent& event) override { return game_.FindKeyHandler(name, event); }
  void ObjectCreated(TComponent&, std::int32_t) override {}

 private:
  TForm1& game_;
};

// Made once and kept for the whole run: the platform, and the game's
// window whose handler names the binder offers.
inline IDescriptionBinder& Binder() {
  static HeadlessPlatform* const platform = [] {
    auto* p = new HeadlessPlatform;
    p->SetSeed(1);
    p->Print = [](const std::string&) {};
    p->FetchAnswer = [] { return false; };
    p->Install();
    return p;
  }();
  static GameHandlers* const binder = [] {
    std::optional<LoadError> error;
    static Form1Ptr game = TForm1::Create(Resources::Embedded(), error);
    if (!game) __builtin_trap();  // the game's own description always loads
    return new GameHandlers(*game);
  }();
  (void)platform;
  return *binder;
}

// Makes a fresh window with `make`. A load error is a fine outcome when it
// says what is wrong; anything else that goes wrong is a fault.
template <class Make>
void MakeWindow(const Make& make) {
  IDescriptionBinder& binder = Binder();
  auto* form = new TForm(nullptr);
  const std::optional<LoadError> error = make(*form, binder);
  if (error && error->message.empty()) __builtin_trap();  // a failure must say why
  form->Destroy();
  DeletionScope::ReleasePending();
}

// Reads `resources`' texts into a fresh window.
inline void Load(const Resources& resources) {
  MakeWindow([&](TForm& form, IDescriptionBinder& binder) { return LoadDescription(form, resources, binder); });
}

// Applies `records` to a fresh window, with the game's own pictures.
inline void Apply(std::span<const ObjectRecord> records) {
  MakeWindow([&](TForm& form, IDescriptionBinder& binder) {
    return ApplyDescription(form, records, Resources::Embedded(), binder);
  });
}

}  // namespace vesk::fuzz
