#include "tools/VoronoiMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

class VoronoiMapTest : public ::testing::Test {
protected:
    void SetUp() override {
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
    EXPECT_EQ(ComputeVoronoiOrder(options), single);
    EXPECT_EQ(ComputeVoronoiOrder(options), single);
    options.randomState = 777;
    EXPECT_NE(ComputeVoronoiOrder(options), single);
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

}  // namespace
