// Times the show as the viewer runs it: the program is started with the start-up dialog answered at
// once (OXU_AUTORUN, so the launch stands for "Run ... ") and its per-frame timing lines on
// (OXU_SHOW_TIMING). Reported per window size: seconds from the launch to the first drawn frame, the
// mean frame interval after the first few frames (which compile the rasteriser's code), the mean time
// the show's Render takes and the share of it spent reading and uploading the video frame.
// BM_WholeShow plays the whole show at a fixed step of 2 s (88 frames, every shot),
// BM_WholeShowRealClock plays it as the viewer sees it, on the measured step; both report the frames
// drawn, the mean and the longest frame interval, the scene time of the longest, how many took over
// 1 s (a step over 1 s counts as 0, so such a frame stops the show's clock), the longest step the
// show's clock took, how many steps counted as 0, the seconds from the first frame to the program's
// end and its exit code.
// BM_Show/w:756/h:840/stereo:1 plays on the simulated headset (OXU_VR=sim: both eyes at 756 x 840,
// handed to the simulated compositor) beside the desktop frame at that size; its render time is
// that of both eyes.
//
// Run from a Release build under a display: xvfb-run -a build/release/bench/show/show_bench
// (taskset -c 0,1 for the two-core figure).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kWarmUpFrames = 3;
constexpr int kTimedFrames = 8;

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct ShowTiming {
    bool ok = false;
    double firstFrameSeconds = 0;
    double frameMilliseconds = 0;
    double renderMilliseconds = 0;
    double videoMilliseconds = 0;
    double longestFrameMilliseconds = 0;
    double longestFrameAt = 0;
    int framesOverOneSecond = 0;
    int frames = 0;                 // timed frames
    double longestStepSeconds = 0;  // largest advance of the scene time between two frames
    int stepsCountedAsZero = 0;     // frames whose scene time did not advance
    double showSeconds = 0;         // from the first frame to the end of the output
    int exitCode = -1;              // -1 when the program did not end by itself
};

// `fixedStep` 0 runs on the real clock; `timedFrames` 0 times every frame to the show's end.
// `stereo` plays on the simulated headset; its two eyes print one timing line each per frame.
ShowTiming TimeShow(int width, int height, const char* fixedStep = nullptr, int timedFrames = kTimedFrames,
                    bool stereo = false) {
    ShowTiming timing;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return timing;
    const double launch = Seconds();
    const pid_t child = fork();
    if (child < 0) return timing;
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (chdir(OXU_RUNTIME_BIN) != 0) _exit(127);
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        setenv("OXU_AUTORUN", size.c_str(), 1);
        setenv("OXU_SHOW_TIMING", "1", 1);
        if (fixedStep) setenv("OXU_FIXED_STEP", fixedStep, 1);
        setenv("OXU_VR", stereo ? "sim" : "none", 1);
        if (!getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(OXU_PROGRAM, OXU_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    FILE* output = fdopen(pipeEnds[0], "r");
    char line[1024];
    int frames = 0;
    int lastFrame = -1;
    double firstTimedLine = 0, lastLine = 0, previousLine = 0, firstFrameLine = 0;
    float previousAt = 0;
    while (output && std::fgets(line, sizeof line, output)) {
        const double now = Seconds();
        if (std::strncmp(line, "Part_Other: first frame", 23) == 0) {
            timing.firstFrameSeconds = now - launch;
            firstFrameLine = now;
        }
        int frame = 0;
        float at = 0, render = 0, compute = 0, eye = 0, video = 0, post = 0;
        if (std::sscanf(line, "Part_Other: frame %d at %f s: render %f ms (compute %f, eye pass %f of which video %f, post %f)",
                        &frame, &at, &render, &compute, &eye, &video, &post) == 7) {
            if (frame == lastFrame) {
                // The second eye of a stereo frame: its work belongs to the same frame.
                if (frames > kWarmUpFrames) {
                    timing.renderMilliseconds += render;
                    timing.videoMilliseconds += video;
                }
                continue;
            }
            lastFrame = frame;
            ++frames;
            if (frames == kWarmUpFrames) firstTimedLine = now;
            if (frames > kWarmUpFrames) {
                timing.renderMilliseconds += render;
                timing.videoMilliseconds += video;
                const double interval = (now - previousLine) * 1000.0;
                if (interval > timing.longestFrameMilliseconds) {
                    timing.longestFrameMilliseconds = interval;
                    timing.longestFrameAt = at;
                }
                if (interval > 1000.0) ++timing.framesOverOneSecond;
                const double step = at - previousAt;
                if (step > timing.longestStepSeconds) timing.longestStepSeconds = step;
                if (step <= 0) ++timing.stepsCountedAsZero;
                lastLine = now;
            }
            previousLine = now;
            previousAt = at;
            if (timedFrames > 0 && frames == kWarmUpFrames + timedFrames) break;
        }
    }
    // Read to the end, the program has ended by itself; otherwise it is stopped here.
    const bool ranToItsEnd = timedFrames == 0;
    timing.showSeconds = Seconds() - firstFrameLine;
    if (!ranToItsEnd) kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    if (ranToItsEnd && WIFEXITED(status)) timing.exitCode = WEXITSTATUS(status);
    if (output) std::fclose(output);
    const int timed = frames - kWarmUpFrames;
    timing.frames = timed;
    if (timed < 1 || (timedFrames > 0 && timed < timedFrames)) return timing;
    timing.frameMilliseconds = (lastLine - firstTimedLine) * 1000.0 / timed;
    timing.renderMilliseconds /= timed;
    timing.videoMilliseconds /= timed;
    timing.ok = true;
    return timing;
}

void BM_Show(benchmark::State& state) {
    for (auto _ : state) {
        // A third argument of 1 plays on the simulated headset (its eye size is fixed; the window
        // size then only names the run).
        const bool stereo = state.range(2) != 0;
        const ShowTiming timing = TimeShow(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                           nullptr, kTimedFrames, stereo);
        if (!timing.ok) {
            state.SkipWithError("the show did not reach its timed frames (display? content?)");
            break;
        }
        state.SetIterationTime(timing.frameMilliseconds / 1000.0);
        state.counters["first_frame_s"] = timing.firstFrameSeconds;
        state.counters["frame_ms"] = timing.frameMilliseconds;
        state.counters["render_ms"] = timing.renderMilliseconds;
        state.counters["video_ms"] = timing.videoMilliseconds;
        state.counters["video_share"] = timing.videoMilliseconds / timing.frameMilliseconds;
    }
}
BENCHMARK(BM_Show)
    ->Args({640, 360, 0})
    ->Args({756, 840, 0})
    ->Args({756, 840, 1})
    ->Args({1280, 720, 0})
    ->ArgNames({"w", "h", "stereo"})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Plays the whole show at the benchmark's window size, on `fixedStep` (nullptr: the real clock).
void TimeWholeShow(benchmark::State& state, const char* fixedStep) {
    for (auto _ : state) {
        const ShowTiming timing =
            TimeShow(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), fixedStep, 0);
        if (!timing.ok) {
            state.SkipWithError("the show did not play (display? content?)");
            break;
        }
        state.SetIterationTime(timing.frameMilliseconds / 1000.0);
        state.counters["frames"] = timing.frames;
        state.counters["frame_ms"] = timing.frameMilliseconds;
        state.counters["longest_ms"] = timing.longestFrameMilliseconds;
        state.counters["longest_at_s"] = timing.longestFrameAt;
        state.counters["over_1s"] = timing.framesOverOneSecond;
        state.counters["render_ms"] = timing.renderMilliseconds;
        state.counters["longest_step_s"] = timing.longestStepSeconds;
        state.counters["steps_as_0"] = timing.stepsCountedAsZero;
        state.counters["show_s"] = timing.showSeconds;
        state.counters["exit_code"] = timing.exitCode;
    }
}

void BM_WholeShow(benchmark::State& state) { TimeWholeShow(state, "2"); }
BENCHMARK(BM_WholeShow)->Args({1280, 720})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WholeShowRealClock(benchmark::State& state) { TimeWholeShow(state, nullptr); }
BENCHMARK(BM_WholeShowRealClock)->Args({1280, 720})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
