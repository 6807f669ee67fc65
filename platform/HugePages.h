// Large pages for the heap.
//
// The show allocates about two gigabytes at start-up (particle sources, compute buffers, render
// targets inside the GL driver). On virtual machines a first touch of a 4 KiB page is slow (about
// 10 us here), so touching that memory page by page cost seconds before the first frame. The C
// library hands its large blocks out as transparent huge pages when the tunable
// "glibc.malloc.hugetlb=1" is set, but it reads tunables only when a process starts; so the
// program's launcher (engine/Launcher.cpp) adds the tunable to GLIBC_TUNABLES for the program proper
// it starts.
#pragma once
#include <optional>
#include <string>

namespace oxu {

// The tunable asked for.
inline constexpr const char* kHugePageTunable = "glibc.malloc.hugetlb=1";

// The GLIBC_TUNABLES value that adds the tunable to `current` (null when unset), or nothing when
// `current` already sets glibc.malloc.hugetlb (to any value: a choice made outside is kept).
std::optional<std::string> TunablesWithHugePages(const char* current);

// Adds the tunable to GLIBC_TUNABLES (as TunablesWithHugePages gives it) for the processes started
// from here on; nothing in builds whose allocator ignores it (sanitizers). Call before any thread
// starts (it sets an environment variable).
void AskForHugePageHeap();

}  // namespace oxu
