// Ending the process from any thread.
//
// The program has a detached render thread that keeps drawing until the process ends, so ending it
// by returning from main or calling exit() would run static destructors underneath that thread.
// ExitProcess flushes every C stream (standard output included) and the C++ standard streams, then
// ends the process at once with `code`, running no destructors and no atexit handlers.
#pragma once

namespace oxu {

[[noreturn]] void ExitProcess(int code);

}  // namespace oxu
