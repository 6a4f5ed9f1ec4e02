// One application object on Qt's offscreen platform for all tests of a test
// program, gone before the process exits (Qt must not be torn down among the
// static destructors). Include it in one file of the program.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace vesk {

class OffscreenApplication final : public ::testing::Environment {
 public:
  void SetUp() override {
    // Offscreen, whatever the machine's display: the pixels must not depend on it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "vesk_qt_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] inline ::testing::Environment* const offscreenApplication =
    ::testing::AddGlobalTestEnvironment(new OffscreenApplication);

}  // namespace vesk
