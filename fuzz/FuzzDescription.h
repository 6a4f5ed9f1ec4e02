// What the level-reader fuzz targets share: the description's files, and
// loading a window from them as the game starts, over the headless platform.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "game/Unit1.h"
#include "levels/Resources.h"
#include "platform/headless/Headless.h"

namespace vesk::fuzz {

// The files of the description, in the order the build embeds them.
inline constexpr std::array<const char*, 8> kFiles{"Form1.yaml",   "PnlBeginner.yaml",  "PnlBrickWorld.yaml",
                                                   "PnlLev3.yaml", "PnlBlueWorld.yaml", "PnlVeskWorld.yaml",
                                                   "PnlLev5.yaml", "PnlStart.yaml"};

// Loads a window from `resources` through the real loader and the window's
// own binder, then runs its creation handler, as the game does at start. A
// load error is a fine outcome; anything else that goes wrong is a fault.
inline void LoadWindow(const Resources& resources) {
  // One platform for the whole run; it lives as long as the process.
  static HeadlessPlatform* const platform = [] {
    auto* p = new HeadlessPlatform;
    p->SetSeed(1);
    p->Print = [](const std::string&) {};
    p->FetchAnswer = [] { return false; };
    p->Install();
    return p;
  }();
  std::optional<LoadError> error;
  Form1Ptr form = TForm1::Create(resources, error);
  if (form) {
    platform->Attach(*form);
    platform->Detach();
  } else if (!error || error->message.empty()) {
    __builtin_trap();  // a failed load must say why
  }
}

}  // namespace vesk::fuzz
