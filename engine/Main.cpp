// The program entry: SDL video, the start-up dialog, then the engine's main input loop on this
// thread while the render thread (started by the Entrypoint) draws the show.
//
// The process ends through oxu::ExitProcess everywhere: after Esc here, on "Quit" in the dialog, and
// when the show ends on the render thread, so no static destructor runs under the other thread.
//
// Test hooks: OXU_AUTORUN=WxH or OXU_AUTORUN=fullscreen answers the dialog as "Run ... " would with
// those settings (WxH: "Windowed" on with that size) without showing it; OXU_SCENE picks the scene
// played in place of the show (engine/ProgramTables.h); a malformed OXU_WINDOWS, OXU_KEYS,
// OXU_FIXED_STEP, OXU_CAPTURE, OXU_VR, OXU_SENSOR or OXU_AUTORUN ends the program with code 2 and one
// line naming the value before any window opens; OXU_VR=sim plays on the simulated headset (stereo
// loop, companion window).
#include <SDL2/SDL.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/Entrypoint.h"
#include "engine/ProgramTables.h"
#include "engine/StartupDialog.h"
#include "platform/HugePages.h"
#include "platform/Process.h"
#include "platform/VRRuntime.h"

Entrypoint* startupEntrypoint = nullptr;
std::vector<Resolution> displayModes;

namespace {

// Exit code for a malformed test hook, so a test run fails at once instead of waiting on a dialog.
constexpr int kBadHookExitCode = 2;

// Qt ends the process when it cannot reach its display, so the dialog is only tried where one is
// known to work: a platform chosen explicitly, or an X or Wayland display that SDL could open.
bool DialogDisplayAvailable(bool sdlVideo) {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || (sdlVideo && (set("DISPLAY") || set("WAYLAND_DISPLAY")));
}

// Asks the viewer; returns false when the viewer chose "Quit".
bool AskViewer(int argc, char** argv, bool sdlVideo, StartupSettings* settings) {
    if (!DialogDisplayAvailable(sdlVideo)) {
        std::printf("Start-up dialog: no display to show it on; running %d x %d in a window.\n",
                    settings->width, settings->height);
        return true;
    }
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication application(qtArgc, qtArgv);
    return RunStartupDialog(displayModes, settings);
}

}  // namespace

int main(int argc, char** argv) {
    oxu::RequestHugePageHeap(argv);
    const bool sdlVideo = SDL_Init(SDL_INIT_VIDEO) == 0;

    startupEntrypoint = new Entrypoint();
    startupEntrypoint->fullscreen = false;
    startupEntrypoint->width = 1280;
    startupEntrypoint->height = 720;
    startupEntrypoint->vrEnabled = false;
    if (const int code = oxu::ApplyProgramHooks(*startupEntrypoint)) {
        oxu::ExitProcess(code);
    }

    EnumerateDisplayModes(displayModes, nullptr);

    StartupSettings settings{startupEntrypoint->fullscreen, startupEntrypoint->width,
                             startupEntrypoint->height, startupEntrypoint->vrEnabled};
    if (const char* autorun = std::getenv("OXU_AUTORUN"); autorun && *autorun) {
        std::string error;
        const auto answer = ParseAutorun(autorun, &error);
        if (!answer) {
            std::printf("%s\n", error.c_str());
            oxu::ExitProcess(kBadHookExitCode);
        }
        settings = ApplyAutorun(settings, displayModes, *answer, DesktopMode());
    } else if (!AskViewer(argc, argv, sdlVideo, &settings)) {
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
