// The program plays the show from its first frame to its end: run as the viewer's "Run ... " with a
// 640 x 360 window (OXU_AUTORUN), a fixed time step so the run takes a known number of frames
// (OXU_FIXED_STEP) and frames written at several scene times (OXU_CAPTURE), it must exit with code 0
// after 176 s of scene time, set the music back to its start on the first frame, and show pictures
// that are neither blank nor the same from shot to shot.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

ProgramRun RunProgram(const std::string& environment) {
    ProgramRun run;
    const std::string command =
        std::string("cd \"") + OXU_RUNTIME_BIN + "\" && " + environment + " \"" + OXU_PROGRAM + "\" 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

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

    const ProgramRun run = RunProgram("OXU_AUTORUN=640x360 OXU_FIXED_STEP=1 OXU_CAPTURE=\"" + frames.string() + ":" +
                               captureList + "\"");
    const std::string tail = run.output.size() > 3000 ? run.output.substr(run.output.size() - 3000) : run.output;

    EXPECT_EQ(run.exitCode, 0) << tail;
    const double end = NumberAfter(run.output, "Part_Other: the show is over at ");
    EXPECT_GT(end, 176.0) << tail;
    EXPECT_LE(end, 177.0) << tail;
    // The music starts 44 s into the track; the show's first frame sets it back to its start.
    const double music = NumberAfter(run.output, "Part_Other: music at ");
    EXPECT_GE(music, 0.0) << tail;
    EXPECT_LT(music, 20.0) << tail;
    EXPECT_EQ(run.output.find("Part_Other: missing asset"), std::string::npos) << tail;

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

}  // namespace
