// Large pages for the heap.
//
// The show allocates about two gigabytes at start-up (particle sources, compute buffers, render
// targets inside the GL driver). On virtual machines a first touch of a 4 KiB page is slow (about
// 10 us here), so touching that memory page by page cost seconds before the first frame. The C
// library hands its large blocks out as transparent huge pages when the tunable
// "glibc.malloc.hugetlb=1" is set, but it reads tunables only when the process starts; so the
// program entry asks for them by starting itself again with the tunable added to GLIBC_TUNABLES.
#pragma once
#include <optional>
#include <string>

namespace oxu {

// The tunable asked for.
inline constexpr const char* kHugePageTunable = "glibc.malloc.hugetlb=1";

// The GLIBC_TUNABLES value that adds the tunable to `current` (null when unset), or nothing when
// `current` already sets glibc.malloc.hugetlb (to any value: a choice made outside is kept).
std::optional<std::string> TunablesWithHugePages(const char* current);

// Call first thing in main, before any thread starts. When the tunable is missing, sets it and
// replaces the process with a fresh start of the same executable and arguments; returns only when
// nothing had to change, in builds whose allocator ignores it (sanitizers), or when the restart
// failed (the program then simply runs with small pages).
void RequestHugePageHeap(char** argv);

}  // namespace oxu
