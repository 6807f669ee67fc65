#include "tools/VoronoiMap.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "platform/ImageWindows.h"
#include "platform/Random.h"

namespace {

namespace fs = std::filesystem;

class VoronoiMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The map draws from this thread's generator; each test starts it where a fresh thread does.
        oxu::SeedRandom(1);
        dir = fs::temp_directory_path() / ("oxu_voronoi_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static VoronoiMapOptions Small(const fs::path& out) {
        VoronoiMapOptions options;
        options.width = 96;
        options.height = 64;
        options.seedCount = 12;
        options.verbose = false;
        options.outputPath = out.string();
        return options;
    }

    fs::path dir;
};

std::vector<char> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(VoronoiMapTest, FileHoldsSizeThenOneFloatPerPixelRowByRow) {
    VoronoiMapOptions options = Small(dir / "map.bin");
    ASSERT_TRUE(BuildVoronoiMap(options));
    std::vector<char> bytes = ReadAll(options.outputPath);
    ASSERT_EQ(bytes.size(), 8u + 4u * 96 * 64);
    int32_t size[2];
    std::memcpy(size, bytes.data(), 8);
    EXPECT_EQ(size[0], 96);
    EXPECT_EQ(size[1], 64);

    oxu::SeedRandom(1);
    std::vector<int32_t> order = ComputeVoronoiOrder(options);
    for (size_t i = 0; i < order.size(); ++i) {
        float value;
        std::memcpy(&value, bytes.data() + 8 + 4 * i, 4);
        ASSERT_EQ(value, static_cast<float>(order[i])) << "pixel " << i;
    }
}

TEST_F(VoronoiMapTest, BorderIsNeverNumberedAndInnerPixelsAre) {
    std::vector<int32_t> order = ComputeVoronoiOrder(Small(dir / "unused"));
    const int w = 96, h = 64;
    int numbered = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int32_t v = order[y * w + x];
            ASSERT_GE(v, 0);
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                EXPECT_EQ(v, 0) << x << "," << y;
            }
            if (v > 0) ++numbered;
        }
    // Twelve cells peeled over a 96 x 64 map number most of the inside.
    EXPECT_GT(numbered, w * h / 2);
}

TEST_F(VoronoiMapTest, ResultDoesNotDependOnThreadCountAndIsRepeatable) {
    VoronoiMapOptions options = Small(dir / "unused");
    std::vector<int32_t> single = ComputeVoronoiOrder(options);
    options.threads = 4;
    oxu::SeedRandom(1);
    EXPECT_EQ(ComputeVoronoiOrder(options), single);
    oxu::SeedRandom(777);
    EXPECT_NE(ComputeVoronoiOrder(options), single);
}

TEST_F(VoronoiMapTest, SeedsComeFromTheCallingThreadsGeneratorAsItStands) {
    VoronoiMapOptions options = Small(dir / "unused");
    oxu::SeedRandom(5);
    const std::vector<int32_t> first = ComputeVoronoiOrder(options);
    const int after = oxu::NextRandom();
    // Not reseeded: a second map goes on from where the first left the generator...
    oxu::SeedRandom(5);
    ComputeVoronoiOrder(options);
    EXPECT_NE(ComputeVoronoiOrder(options), first);
    // ...which is two draws per seed further on.
    oxu::SeedRandom(5);
    for (int i = 0; i < 2 * options.seedCount; ++i) oxu::NextRandom();
    EXPECT_EQ(oxu::NextRandom(), after);
    // A thread that never seeded starts where SeedRandom(1) does, and its draws leave this thread's alone.
    oxu::SeedRandom(1);
    const std::vector<int32_t> fresh = ComputeVoronoiOrder(options);
    oxu::SeedRandom(9);
    std::vector<int32_t> onOtherThread;
    std::thread([&] { onOtherThread = ComputeVoronoiOrder(options); }).join();
    EXPECT_EQ(onOtherThread, fresh);
    oxu::SeedRandom(9);
    const int expected = oxu::NextRandom();
    oxu::SeedRandom(9);
    std::thread([&] { ComputeVoronoiOrder(options); }).join();
    EXPECT_EQ(oxu::NextRandom(), expected);
}

TEST_F(VoronoiMapTest, OneSeedCellTouchingEveryBorderIsNeverPeeled) {
    // The only cell covers the whole map: no pixel sees a finished neighbour, so nothing is numbered.
    VoronoiMapOptions options = Small(dir / "unused");
    options.seedCount = 1;
    std::vector<int32_t> order = ComputeVoronoiOrder(options);
    EXPECT_EQ(std::set<int32_t>(order.begin(), order.end()), std::set<int32_t>{0});
}

TEST_F(VoronoiMapTest, WalkNumbersEachCellValueOnce) {
    // Within a cell the counter hands out every value once, so a value can appear at most once per
    // cell: never more often than there are cells.
    VoronoiMapOptions options = Small(dir / "unused");
    std::vector<int32_t> order = ComputeVoronoiOrder(options);
    std::map<int32_t, int> uses;
    for (int32_t v : order)
        if (v > 0) ++uses[v];
    for (auto [value, count] : uses) EXPECT_LE(count, options.seedCount) << "value " << value;
    EXPECT_EQ(uses.count(1), 1u);
}

TEST_F(VoronoiMapTest, UnwritablePathFailsWithoutWriting) {
    VoronoiMapOptions options = Small(dir / "no_such_folder" / "map.bin");
    EXPECT_FALSE(BuildVoronoiMap(options));
    EXPECT_FALSE(fs::exists(options.outputPath));
}

// The progress as a user sees it with standard output and error in one pipe (standard output fully
// buffered, as on a pipe): one whole line per cell, numbered 0 to N - 1 in order, however the
// threads finish, and the line about the file that could not be written after them all, whole.
TEST_F(VoronoiMapTest, ProgressLinesComeWholeInCellOrderAndTheFailureLineAfterThem) {
    VoronoiMapOptions options = Small(dir / "no_such_folder" / "map.bin");
    options.seedCount = 150;  // more than a stream buffer of lines
    options.threads = 4;
    options.verbose = true;
    const fs::path log = dir / "output.txt";
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(2);
        setvbuf(stdout, nullptr, _IOFBF, 4096);
        const bool written = BuildVoronoiMap(options);
        std::fflush(nullptr);
        _exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string expected;
    for (int e = 0; e < options.seedCount; ++e)
        expected += "     ==================> Voronoi total : " + std::to_string(e) + "/ 150\n";
    expected += "VoronoiMap: \"" + options.outputPath + "\" not written: ";
    const std::vector<char> bytes = ReadAll(log);
    const std::string output(bytes.begin(), bytes.end());
    EXPECT_EQ(output.substr(0, expected.size()), expected);
    EXPECT_EQ(std::count(output.begin() + std::min(expected.size(), output.size()), output.end(), '\n'), 1) << output;
}

// A run ended while it writes the map (here by the file-size limit's signal, part of the way into the
// new map) leaves the map that was there whole.
TEST_F(VoronoiMapTest, AWriterEndedInTheMiddleOfTheMapLeavesTheOldMapWhole) {
    const VoronoiMapOptions small = Small(dir / "map.bin");
    ASSERT_TRUE(BuildVoronoiMap(small));
    const std::vector<char> old = ReadAll(small.outputPath);
    VoronoiMapOptions large = small;
    large.width = large.height = 256;
    const std::vector<int32_t> order(256 * 256, 7);
    EXPECT_EXIT(
        {
            rlimit limit;
            limit.rlim_cur = limit.rlim_max = 16 * 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
            WriteVoronoiMap(order, large);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(ReadAll(small.outputPath), old);
}

// An order map whose pixel i holds i, width x height.
std::vector<int32_t> Ramp(int width, int height) {
    std::vector<int32_t> order(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    return order;
}

TEST(VoronoiDisplay, ShowsValuesUpToTheThresholdTimesFiveModulo256) {
    const std::vector<int32_t> order = {0, 1, 51, 52, 500, 501, -3, 100000};
    const cv::Mat image = VoronoiDisplayImage(order, 4, 2, 500);
    ASSERT_EQ(image.type(), CV_8UC1);
    ASSERT_EQ(image.size(), cv::Size(4, 2));
    const std::vector<uint8_t> expected = {0, 5, 255, 4, 500 * 5 % 256, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(image.begin<uint8_t>(), image.end<uint8_t>()), expected);
    // A map shorter than its size shows black instead of reading past its end.
    EXPECT_EQ(cv::countNonZero(VoronoiDisplayImage(order, 4, 3, 500)), 0);
}

TEST(VoronoiDisplay, CyclesRaiseTheThresholdAndWrapPastTheMapWhateverTheKeys) {
    const int width = 40, height = 30;  // 1200 pixels: thresholds 500, 1000, 1500 (then 0), 500, ...
    const std::vector<int32_t> order = Ramp(width, height);
    // No key list: every wait returns Esc, which the display does not look at.
    oxu::HeadlessImageWindows windows({}, "");
    int threshold = 0;
    for (int shown : {500, 1000, 1500, 500, 1000}) {
        SCOPED_TRACE(shown);
        threshold = ShowVoronoiCycle(order, width, height, threshold, windows);
        EXPECT_EQ(threshold, shown == 1500 ? 0 : shown);
        const oxu::HeadlessWindow* window = windows.Window("Voronoi map");
        ASSERT_NE(window, nullptr);
        const cv::Mat expected = VoronoiDisplayImage(order, width, height, shown);
        EXPECT_EQ(cv::countNonZero(window->lastImage != expected), 0);
    }
}

}  // namespace
