#include <gtest/gtest.h>

#include "platform/Arith.h"

TEST(Arith, WrapsInsteadOfOverflowing) { EXPECT_EQ(vesk::WrapAdd(2147483647, 1), -2147483647 - 1); }
