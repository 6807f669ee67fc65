/*
 * Checks, from a table of current values, when the huge page tunable is appended to the list and
 * when the list is left as it is.
 */
#include <gtest/gtest.h>

#include "platform/HugePages.h"

namespace {

TEST(HugePages, TunableIsAddedOnceAndOutsideChoicesAreKept) {
  const struct {
    const char* current;
    std::optional<std::string> expected;
  } cases[] = {
      {nullptr, "glibc.malloc.hugetlb=1"},
      {"", "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlb=1", std::nullopt},
      {"glibc.malloc.hugetlb=0", std::nullopt},  // switched off on purpose: left alone
      {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", std::nullopt},
      // Names that merely contain the text are other tunables.
      {"x.glibc.malloc.hugetlb=1", "x.glibc.malloc.hugetlb=1:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
  };
  // A null or empty list gives the tunable alone, with no leading colon; nullopt means that there
  // is nothing to change.
  for (const auto& c : cases) {
    EXPECT_EQ(oxu::TunablesWithHugePages(c.current), c.expected) << (c.current ? c.current : "(unset)");
  }
}

}  // namespace
