#include "platform/Process.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace oxu {

namespace {

std::atomic<bool> runFailed{false};

}  // namespace

void MarkRunFailed() { runFailed.store(true); }

bool RunFailed() { return runFailed.load(); }

void ExitProcess(int code) {
    if (code == 0 && RunFailed()) code = kRunFailedExitCode;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace oxu
