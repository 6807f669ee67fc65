// Ending the process from any thread.
//
// The program has a detached render thread that keeps drawing until the process ends, so ending it
// by returning from main or calling exit() would run static destructors underneath that thread.
// ExitProcess flushes standard output and error (C and C++ streams; the files the program writes are
// closed or flushed by their writers), then ends the process at once with `code`, running no
// destructors and no atexit handlers, whatever another thread is waiting on (a prompt's input too).
//
// A test hook that could not do its work (a capture picture or a window image that could not be
// written) calls MarkRunFailed: the run goes on, and an exit with code 0 becomes code 1, whichever
// thread ends the process and wherever (Esc, the show's end, a scene played alone, a tool, SIGTERM).
// A hook with work still undone when the run ends (capture times it never reached) sets an exit
// report, which the ending thread runs first and which may mark the run failed.
//
// SIGINT and SIGTERM end the program as closing its window does: SDL turns them into the main loop's
// quit event once its video has started (and the start-up dialog watches them while it is open).
// Before that a signal would meet the system's default and end the process with none of its codes,
// so the program's launcher holds them from its first line on (HoldStopSignals; the mask, and a
// signal waiting, cross the exec of the program proper), and the program lets them through
// (ReleaseStopSignals) once their handler is in place: a signal that came meanwhile is acted on then.
#pragma once

namespace oxu {

// Exit code of a run that ended normally after MarkRunFailed.
constexpr int kRunFailedExitCode = 1;

// From any thread. The first thread to call it ends the process; another that calls it meanwhile
// waits here until the process is gone.
[[noreturn]] void ExitProcess(int code);

// From any thread: `report` (null: none) runs once, on the thread that ends the process, before the
// exit code is settled. It must not call ExitProcess.
void SetExitReport(void (*report)());

// From any thread: the run has failed; ExitProcess(0) then ends it with kRunFailedExitCode.
void MarkRunFailed();
bool RunFailed();

// Blocks SIGINT and SIGTERM in the calling thread and so in every thread it starts from then on. Call
// before any other thread exists: a thread started earlier would take the signals unhandled.
void HoldStopSignals();
// Unblocks them in the calling thread; one that came while they were held is delivered at once.
void ReleaseStopSignals();

}  // namespace oxu
