// The program entry: the display, the start-up dialog, then the engine's main input loop on this
// thread while the render thread (started by the Entrypoint) draws the show.
//
// The process ends through oxu::ExitProcess everywhere: after Esc here, on "Quit" in the dialog, and
// when the show ends on the render thread, so no static destructor runs under the other thread.
// SIGINT and SIGTERM end it with code 0 (or 1 when a hook's work is undone) from the first moment it
// runs: the launcher that starts this program proper (engine/Launcher.cpp) holds them, and they stay
// held until SDL's handler (or the start-up dialog's watch) acts on them (platform/Process.h).
//
// The program plays its runtime tree from whatever folder it is started in, and the hooks' relative
// paths name what they name from that folder (platform/RuntimeTree.h); a program with no tree ends
// with code 1 and one line, after the hooks are read and before the display is opened.
//
// Without a display the program can open (DISPLAY unset, or naming a server that does not answer) it
// ends with code 1 and one line saying so, before the dialog, any scene or any capture: it never plays
// in a window no one can see (platform/Display.h).
//
// Test hooks: OXU_AUTORUN=WxH or OXU_AUTORUN=fullscreen answers the dialog as "Run ... " would with
// those settings (WxH: "Windowed" on with that size) without showing it; OXU_SCENE picks the scene
// played in place of the show (engine/ProgramTables.h); a malformed OXU_WINDOWS, OXU_KEYS,
// OXU_FIXED_STEP, OXU_CAPTURE, OXU_VR, OXU_SENSOR or OXU_AUTORUN ends the program with code 2 and one
// line naming the value before any window opens, with a display or without; OXU_VR=sim plays on the
// simulated headset (stereo loop, companion window).
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/Entrypoint.h"
#include "engine/ProgramTables.h"
#include "engine/StartupDialog.h"
#include "platform/Console.h"
#include "platform/Display.h"
#include "platform/Process.h"
#include "platform/RuntimeTree.h"
#include "platform/VRRuntime.h"

Entrypoint* startupEntrypoint = nullptr;
std::vector<Resolution> displayModes;

namespace {

// Exit code for a malformed test hook, so a test run fails at once instead of waiting on a dialog.
constexpr int kBadHookExitCode = 2;
// Exit code when there is no display to show the program on.
constexpr int kNoDisplayExitCode = 1;
// Exit code when the program finds no runtime tree to play from.
constexpr int kNoRuntimeTreeExitCode = 1;

// Asks the viewer; returns false when the viewer chose "Quit".
bool AskViewer(int argc, char** argv, StartupSettings* settings) {
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication application(qtArgc, qtArgv);
    return RunStartupDialog(displayModes, settings);
}

}  // namespace

int main(int argc, char** argv) {
    oxu::LineBufferConsole();
    oxu::PrepareSessionEnvironment();

    startupEntrypoint = new Entrypoint();
    startupEntrypoint->fullscreen = false;
    startupEntrypoint->width = 1280;
    startupEntrypoint->height = 720;
    startupEntrypoint->vrEnabled = false;
    if (const int code = oxu::ApplyProgramHooks(*startupEntrypoint)) {
        oxu::ExitProcess(code);
    }
    std::optional<AutorunAnswer> autorun;
    if (const char* value = std::getenv("OXU_AUTORUN"); value && *value) {
        std::string error;
        autorun = ParseAutorun(value, &error);
        if (!autorun) {
            std::printf("%s\n", error.c_str());
            oxu::ExitProcess(kBadHookExitCode);
        }
    }
    // From here on the working directory is the runtime tree's bin/, wherever the program was started.
    if (std::string line; !oxu::EnterRuntimeTree(&line)) {
        std::printf("%s\n", line.c_str());
        oxu::ExitProcess(kNoRuntimeTreeExitCode);
    }
    if (std::string line; !oxu::OpenDisplay(&line)) {
        std::printf("%s\n", line.c_str());
        oxu::ExitProcess(kNoDisplayExitCode);
    }

    // SDL's video is up, and with it its handler, which turns SIGINT and SIGTERM into the main loop's
    // quit event. The dialog releases them itself once it watches them.
    if (autorun) oxu::ReleaseStopSignals();

    EnumerateDisplayModes(displayModes, nullptr);

    StartupSettings settings{startupEntrypoint->fullscreen, startupEntrypoint->width,
                             startupEntrypoint->height, startupEntrypoint->vrEnabled};
    if (autorun) {
        settings = ApplyAutorun(settings, displayModes, *autorun, DesktopMode());
    } else if (!AskViewer(argc, argv, &settings)) {
        oxu::ExitProcess(0);
    }
    startupEntrypoint->fullscreen = settings.fullscreen;
    startupEntrypoint->width = settings.width;
    startupEntrypoint->height = settings.height;
    startupEntrypoint->vrEnabled = settings.vrEnabled;
    // The dialog offers no headset choice; OXU_VR=sim asks for the simulated one.
    if (oxu::CurrentVRBackend() == oxu::VRBackend::Sim) startupEntrypoint->vrEnabled = true;

    engine.SetPrototype(startupEntrypoint);
    engine.Init();
    do {
        engine.Frame();
    } while (!engine.Quit);
    oxu::ExitProcess(0);
}
