#include "platform/Process.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

namespace oxu {

namespace {

std::atomic<bool> runFailed{false};
std::atomic<void (*)()> exitReport{nullptr};
// Held by the thread that ends the process: with two ending it at once (Esc on the main thread as
// the show ends on the render thread), the first one's report and code stand.
std::mutex ending;

void MaskStopSignals(int how) {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(how, &stops, nullptr);
}

}  // namespace

void MarkRunFailed() { runFailed.store(true); }

bool RunFailed() { return runFailed.load(); }

void SetExitReport(void (*report)()) { exitReport.store(report); }

void HoldStopSignals() { MaskStopSignals(SIG_BLOCK); }

void ReleaseStopSignals() { MaskStopSignals(SIG_UNBLOCK); }

void ExitProcess(int code) {
    ending.lock();
    if (void (*report)() = exitReport.exchange(nullptr)) report();
    if (code == 0 && RunFailed()) code = kRunFailedExitCode;
    // Standard output and error only: flushing every stream (fflush(nullptr)) takes each one's lock,
    // standard input's too, which a thread waiting at a prompt holds for as long as it waits.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace oxu
