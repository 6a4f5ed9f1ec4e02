// A fixture for tests of the whole window: the game's own description (or a
// fixture description) loaded headless with a fixed seed; boxes print into
// `printed` and take their answers from the platform's queue.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/Unit1.h"
#include "levels/Resources.h"
#include "platform/headless/Headless.h"

namespace vesk {

class HeadlessWindowTest : public ::testing::Test {
 protected:
  explicit HeadlessWindowTest(std::int64_t seed) : seed_(seed) {}

  void SetUp() override {
    platform.SetSeed(seed_);
    platform.Print = [this](const std::string& line) { printed.push_back(line); };
    platform.Install();
    Start();
  }

  void TearDown() override {
    platform.Detach();
    form.reset();
  }

  // A fresh window (the previous one, if any, is closed first).
  void Start(const Resources& resources = Resources::Embedded()) {
    platform.Detach();
    form.reset();
    printed.clear();
    std::optional<LoadError> error;
    form = TForm1::Create(resources, error);
    ASSERT_TRUE(form) << error->ToString();
    platform.Attach(*form);
  }

  TVesk& Hero() const { return *form->Vesk; }
  TVeskPersInfo& Stats() const { return *form->Vesk->Stats(); }

  static void Place(TControl& control, std::int32_t left, std::int32_t top) {
    control.SetLeft(left);
    control.SetTop(top);
  }

  // The printed lines that begin with `prefix`.
  std::vector<std::string> Lines(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : printed)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }

  HeadlessPlatform platform;  // declared first: outlives the window
  Form1Ptr form;
  std::vector<std::string> printed;

 private:
  std::int64_t seed_;
};

}  // namespace vesk
