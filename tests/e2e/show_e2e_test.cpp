// The program plays the show from its first frame to its end: run as the viewer's "Run ... " with a
// 640 x 360 window (OXU_AUTORUN), a coarse fixed time step so the run takes a known, small number of
// frames (OXU_FIXED_STEP) and frames written at several scene times (OXU_CAPTURE), it must exit with code 0
// after 176 s of scene time, set the music back to its start on the first frame, and show pictures
// that are neither blank nor the same from shot to shot. Space during the show sets it back to its
// start (the key is held with xdotool in the show's window, on a virtual display of the test's own),
// and closing the program by signal ends it with code 0. A capture time after the show's end is named
// as never reached, and the run ends with code 1. The whole show plays in a tree of its own without
// one of its pictures (the marble, which it loads and never shows): that picture is named once, in
// the texture reader's line, and no other picture is named.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchRuntime.h"
#include "tests/support/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

// The program started with `environment` added, its output (stdout and stderr) read line by line.
class RunningProgram {
public:
    explicit RunningProgram(const std::vector<std::string>& environment, const fs::path& bin = OXU_RUNTIME_BIN) {
        int ends[2];
        if (pipe(ends) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            dup2(ends[1], STDOUT_FILENO);
            dup2(ends[1], STDERR_FILENO);
            close(ends[0]);
            close(ends[1]);
            if (chdir(bin.c_str()) != 0) _exit(127);
            for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
            execl(OXU_PROGRAM, OXU_PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        if (child_ < 0) {
            close(ends[0]);
            return;
        }
        output_ = fdopen(ends[0], "r");
    }

    ~RunningProgram() {
        if (child_ > 0 && exitCode_ == kRunning) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (output_) std::fclose(output_);
    }

    // The next line, or false at the end of the output.
    bool NextLine(std::string* line) {
        char buffer[4096];
        if (!output_ || !std::fgets(buffer, sizeof buffer, output_)) return false;
        *line = buffer;
        output_text_ += buffer;
        return true;
    }

    // Sends `signal` and waits for the exit; the exit code, or -1 when the program did not exit.
    int Stop(int signal) {
        if (child_ <= 0) return -1;
        kill(child_, signal);
        return Wait();
    }

    // Reads the rest of the output and waits for the exit; the exit code, or -1 when the program did
    // not exit.
    int Wait() {
        if (child_ <= 0) return -1;
        std::string line;
        while (NextLine(&line)) {
        }
        int status = 0;
        waitpid(child_, &status, 0);
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitCode_;
    }

    bool Started() const { return child_ > 0 && output_; }
    pid_t Pid() const { return child_; }
    // Everything read so far, and its last 3000 characters (for failure messages).
    const std::string& Output() const { return output_text_; }
    std::string Log() const {
        return output_text_.size() > 3000 ? output_text_.substr(output_text_.size() - 3000) : output_text_;
    }

private:
    static constexpr int kRunning = -2;
    pid_t child_ = -1;
    FILE* output_ = nullptr;
    std::string output_text_;
    int exitCode_ = kRunning;
};

// The number after `prefix` in the first line that has it; NaN when there is none.
double NumberAfter(const std::string& text, const std::string& prefix) {
    const size_t at = text.find(prefix);
    if (at == std::string::npos) return std::nan("");
    return std::strtod(text.c_str() + at + prefix.size(), nullptr);
}

TEST(ShowEndToEnd, PlaysFromTheFirstFrameToItsEndAndExitsWithZero) {
    const fs::path frames = fs::temp_directory_path() / ("oxu_show_e2e_" + std::to_string(getpid()));
    fs::remove_all(frames);
    fs::create_directories(frames);
    const std::vector<std::string> times = {"5", "25", "42", "90", "120", "170"};
    std::string captureList;
    for (const std::string& t : times) captureList += (captureList.empty() ? "" : ",") + t;

    // The marble picture, which the show loads and never draws, taken out of a tree of its own.
    const oxu::test::ScratchRuntime tree(OXU_RUNTIME_BIN, {}, {"other/marble.jpg"});
    fs::remove(tree.Root() / "other" / "marble.jpg");

    // 1.75 s a frame (a power-of-two fraction, so the clock adds up exactly): 101 frames to 176.75 s.
    constexpr double kStep = 1.75;
    RunningProgram program({"OXU_AUTORUN=640x360", "OXU_FIXED_STEP=1.75",
                            "OXU_CAPTURE=" + frames.string() + ":" + captureList},
                           tree.Bin());
    ASSERT_TRUE(program.Started());
    const int exitCode = program.Wait();
    const std::string& output = program.Output();
    const std::string tail = program.Log();

    EXPECT_EQ(exitCode, 0) << tail;
    const double end = NumberAfter(output, "Part_Other: the show is over at ");
    // The first frame past 176 s ends it.
    EXPECT_GT(end, 176.0) << tail;
    EXPECT_LE(end, 176.0 + kStep) << tail;
    // The music starts 44 s into the track; the show's first frame sets it back to its start, and it
    // has played on since (a frame of the show takes well over the sound device's buffer).
    const double music = NumberAfter(output, "Part_Other: music at ");
    EXPECT_GT(music, 0.0) << "the music does not play\n" << tail;
    EXPECT_LT(music, 20.0) << tail;
    // The missing picture is named once, in the texture reader's line; no other picture is named, by
    // the texture reader, the image reader (a picture that decodes with damage) or the video frames.
    const std::string marble = "TTexture: cannot read image \"..//other//marble.jpg\": cannot be opened (No such file or directory)";
    const size_t named = output.find(marble);
    EXPECT_NE(named, std::string::npos) << tail;
    EXPECT_EQ(output.find("marble.jpg"), named + marble.find("marble.jpg")) << output;
    EXPECT_EQ(output.find("marble.jpg", named + marble.size()), std::string::npos) << output;
    const std::string reader = "TTexture: cannot read image";
    EXPECT_EQ(output.find(reader), named) << output;
    EXPECT_EQ(output.find(reader, named + 1), std::string::npos) << output;
    for (const char* other : {"\nImage: ", "Part_Other: video frame"}) {
        EXPECT_EQ(output.find(other), std::string::npos) << output;
    }

    std::vector<cv::Mat> pictures;
    for (const std::string& t : times) {
        const fs::path path = frames / ("frame_" + t + ".png");
        const cv::Mat picture = cv::imread(path.string(), cv::IMREAD_COLOR);
        ASSERT_FALSE(picture.empty()) << path << "\n" << tail;
        EXPECT_EQ(picture.cols, 640) << path;
        EXPECT_EQ(picture.rows, 360) << path;
        cv::Scalar mean, deviation;
        cv::meanStdDev(picture, mean, deviation);
        const double brightness = (mean[0] + mean[1] + mean[2]) / 3.0;
        const double detail = (deviation[0] + deviation[1] + deviation[2]) / 3.0;
        EXPECT_GT(brightness, 4.0) << path << " is blank";
        EXPECT_GT(detail, 6.0) << path << " is flat";
        pictures.push_back(picture);
    }
    for (size_t a = 0; a < pictures.size(); ++a) {
        for (size_t b = a + 1; b < pictures.size(); ++b) {
            cv::Mat difference;
            cv::absdiff(pictures[a], pictures[b], difference);
            const cv::Scalar mean = cv::mean(difference);
            EXPECT_GT((mean[0] + mean[1] + mean[2]) / 3.0, 3.0)
                << "frames at " << times[a] << " s and " << times[b] << " s look the same";
        }
    }
    fs::remove_all(frames);
}

// A capture time after the show's end is never reached: as the show ends the program, the capture
// that was due is named in one line and the run ends with code 1, the pictures before it written.
// 44 s a frame: five frames, the last one drawn at 176 s.
TEST(ShowEndToEnd, ACaptureTimeAfterTheShowsEndIsNamedAndTheRunEndsWithOne) {
    const fs::path frames = fs::temp_directory_path() / ("oxu_show_late_e2e_" + std::to_string(getpid()));
    fs::remove_all(frames);
    fs::create_directories(frames);
    RunningProgram program({"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=44", "OXU_CAPTURE=" + frames.string() + ":44,200"});
    ASSERT_TRUE(program.Started());
    const int exitCode = program.Wait();
    const std::string& output = program.Output();
    const std::string tail = program.Log();
    const bool written = fs::exists(frames / "frame_44.png");
    const bool late = fs::exists(frames / "frame_200.png");
    fs::remove_all(frames);

    EXPECT_EQ(exitCode, 1) << tail;
    EXPECT_NE(output.find("Part_Other: the show is over at 220.000 s"), std::string::npos) << tail;
    EXPECT_TRUE(written) << tail;
    EXPECT_FALSE(late) << tail;
    const std::string line = "Capture: " + (frames / "frame_200.png").string() +
                             " not written: the run ended before scene time 200 (its last frame at 176.000)\n";
    const size_t at = output.find(line);
    EXPECT_NE(at, std::string::npos) << tail;
    EXPECT_EQ(output.find(line, at + 1), std::string::npos) << "named twice\n" << tail;
    EXPECT_EQ(output.find("frame_44.png not written"), std::string::npos) << tail;
}

// The scene time of a per-frame timing line ("Part_Other: frame N at T s: ..."), or NaN.
double FrameTime(const std::string& line) {
    int frame = 0;
    float time = 0;
    if (std::sscanf(line.c_str(), "Part_Other: frame %d at %f s:", &frame, &time) != 2) return std::nan("");
    return time;
}

TEST(ShowEndToEnd, SpaceSetsTheShowBackToItsStartAndItPlaysOn) {
    ASSERT_EQ(std::system("command -v xdotool > /dev/null"), 0) << "xdotool is not installed";
    ASSERT_TRUE(oxu::test::VirtualDisplay::Installed()) << "Xvfb is not installed";
    // A display of the test's own: a key held down through XTEST repeats into whichever window has
    // the focus, and on a display shared with other runs that could be one of theirs.
    const oxu::test::VirtualDisplay display(1280, 1024);
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const auto xdotool = [&display](const std::string& arguments) {
        return std::system(oxu::test::OnDisplay(display.Name(), "xdotool " + arguments).c_str());
    };
    RunningProgram program({"OXU_AUTORUN=640x360", "OXU_FIXED_STEP=1", "OXU_SHOW_TIMING=1", display.Setting()});
    ASSERT_TRUE(program.Started());

    // Phases: 0 playing up to 12 s; 1 Space held until a frame shows the clock back near its start;
    // 2 played on from there to 5 s.
    int phase = 0;
    bool spaceDown = false;
    double before = 0, restartedAt = std::nan("");
    std::string line, window;
    while (phase < 2 && program.NextLine(&line)) {
        const double time = FrameTime(line);
        if (std::isnan(time)) continue;
        if (phase == 0 && time >= 12.0) {
            before = time;
            // Hold Space down in the show's window, found by its process: the scene reads the key
            // table once a frame, and a frame on a loaded machine can take longer than any fixed
            // press, so the key is let go only once a frame shows the clock set back.
            window =
                oxu::test::WaitForWindow(display.Name(), "Oxu Brenlo 3D", program.Pid(), std::chrono::seconds(60));
            ASSERT_FALSE(window.empty()) << "the show's window was not found\n" << program.Log();
            ASSERT_EQ(xdotool("keydown --window " + window + " space"), 0) << program.Log();
            spaceDown = true;
            phase = 1;
        } else if (phase == 1 && time < before && std::isnan(restartedAt)) {
            restartedAt = time;
            EXPECT_EQ(xdotool("keyup --window " + window + " space"), 0);
            spaceDown = false;
        } else if (phase == 1 && !std::isnan(restartedAt) && time >= 5.0) {
            phase = 2;
        }
    }
    if (spaceDown) {
        EXPECT_EQ(xdotool("keyup --window " + window + " space"), 0);
    }
    EXPECT_EQ(phase, 2) << "the show did not go back to its start and play on\n" << program.Log();
    EXPECT_LE(restartedAt, 1.0) << program.Log();
    EXPECT_EQ(program.Stop(SIGTERM), 0) << "SIGTERM ends the program as closing its window does\n"
                                        << program.Log();
    EXPECT_EQ(program.Output().find("Part_Other: the show is over"), std::string::npos)
        << "the program ran on to the show's end instead of stopping at SIGTERM";
}

}  // namespace
