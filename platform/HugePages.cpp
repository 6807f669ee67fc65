/*
 * Builds a GLIBC_TUNABLES value that asks for huge pages and puts it in the environment, leaving
 * any choice already made there as it stands.
 */
#include "platform/HugePages.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OXU_SANITIZED_ALLOCATOR 1
#endif
#endif

namespace oxu {

std::optional<std::string> TunablesWithHugePages(const char* current) {
  const std::string existing = current ? current : "";
  // Tunables are colon-separated name=value pairs.
  size_t start = 0;
  while (start <= existing.size()) {
    // The last pair has no colon after it, so npos is cut to the length; start then becomes size +
    // 1, which ends the loop.
    const size_t end = std::min(existing.find(':', start), existing.size());
    constexpr std::string_view kName = "glibc.malloc.hugetlb=";
    if (end - start >= kName.size() && existing.compare(start, kName.size(), kName) == 0) {
      return std::nullopt;
    }
    start = end + 1;
  }
  // With nothing set before, the tunable stands alone, without a leading colon.
  if (existing.empty()) return std::string(kHugePageTunable);
  return existing + ":" + kHugePageTunable;
}

void AskForHugePageHeap() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(OXU_SANITIZED_ALLOCATOR)
  if (const std::optional<std::string> tunables = TunablesWithHugePages(std::getenv("GLIBC_TUNABLES")))
    setenv("GLIBC_TUNABLES", tunables->c_str(), 1);
#endif
}

}  // namespace oxu
