// OXU_POINTER: which texts give a pointer position, and the one line that refuses the others.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "engine/PointerHook.h"

namespace {

// Runs each setting text through ParsePointerSetting as its own parameterised test, expecting
// either the exact position and an empty error, or no position and a one-line refusal quoting the
// text.
struct PointerCase {
  const char* setting;
  std::optional<oxu::PointerPosition> expected;  // nothing: refused
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in PointerCase's namespace;
// without it a failing case is shown as raw bytes.
void PrintTo(const PointerCase& c, std::ostream* os) { *os << '"' << c.setting << '"'; }

class PointerSettingTest : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PointerSettingTest, GivesThePositionOrRefusesItInOneLineNamingTheValue) {
  const PointerCase& c = GetParam();
  std::string error;
  const std::optional<oxu::PointerPosition> pointer = oxu::ParsePointerSetting(c.setting, &error);
  if (!c.expected) {
    EXPECT_FALSE(pointer.has_value());
    // Searching backwards from position 0 can match only at the start, so this checks the
    // message's prefix and leaves its ending free.
    EXPECT_EQ(error.rfind(std::string("OXU_POINTER: \"") + c.setting + "\" is not X,Y", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    return;
  }
  // The fatal form ends the test here, before an empty optional is dereferenced below.
  ASSERT_TRUE(pointer.has_value()) << error;
  EXPECT_EQ(pointer->x, c.expected->x);
  EXPECT_EQ(pointer->y, c.expected->y);
  EXPECT_TRUE(error.empty()) << error;
}

// The bounds are inclusive: 16384 passes and 16385 is refused. One sign per number is allowed, so
// "+7" gives 7 but "++1" fails.
INSTANTIATE_TEST_SUITE_P(
    Settings, PointerSettingTest,
    ::testing::Values(PointerCase{"500,500", oxu::PointerPosition{500, 500}},
                      PointerCase{"0,0", oxu::PointerPosition{0, 0}},
                      // Beyond the window on either side: a pointer left of or above it.
                      PointerCase{"-20,+7", oxu::PointerPosition{-20, 7}},
                      PointerCase{"16384,-16384", oxu::PointerPosition{16384, -16384}},
                      PointerCase{"16385,0", std::nullopt}, PointerCase{"0,99999999999", std::nullopt},
                      PointerCase{"500", std::nullopt}, PointerCase{"500,", std::nullopt},
                      PointerCase{",500", std::nullopt}, PointerCase{"1,2,3", std::nullopt},
                      PointerCase{"1.5,2", std::nullopt}, PointerCase{" 1,2", std::nullopt},
                      PointerCase{"1, 2", std::nullopt}, PointerCase{"++1,2", std::nullopt},
                      PointerCase{"+-1,2", std::nullopt}, PointerCase{"x,y", std::nullopt}));

}  // namespace
