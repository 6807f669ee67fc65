// The town clouds: they read back through the system's cloud loader, stand on the ground with
// houses above it, carry intensities in 0 to 1, and the crop tool's input is the same cloud. The new
// quarter beyond the old town leaves the box centred on the old town and the crop's quarter to it.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "assets/TPointCloud.h"
#include "content/TownContent.h"
#include "tests/content/TempFolder.h"

namespace {

class TownContentTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        options = content::ContentOptions::Tiny(dir.string());
        std::filesystem::create_directories(dir / "newresources");
        std::filesystem::create_directories(dir / "c" / "temp");
    }
    content::ContentOptions options;
};

std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(TownContentTest, TheTownReadsBackAsAStreetOfHouses) {
    ASSERT_TRUE(content::MakeTownClouds(options));
    const std::vector<std::string> files = content::TownCloudFiles(options);
    TPointCloud town;
    ASSERT_TRUE(town.Load(files[0]));
    ASSERT_GT(town.count, 0);
    EXPECT_EQ(Bytes(files[0]), Bytes(files[1]));
    // Centred on its box by the load, at the thousandth scale: ground at the bottom, roofs above it.
    EXPECT_GT(town.bbMax.y - town.bbMin.y, 0.003f);
    EXPECT_GT(town.bbMax.x - town.bbMin.x, 0.1f);
    int ground = 0;
    for (int i = 0; i < town.count; ++i) {
        const float* p = &town.points[4 * static_cast<size_t>(i)];
        ASSERT_GE(p[3], 0.0f);
        ASSERT_LE(p[3], 1.0f);
        ground += p[1] - town.bbMin.y < 0.0002f;
    }
    EXPECT_GT(ground, town.count / 10);
    EXPECT_LT(ground, town.count);
}

TEST_F(TownContentTest, TheBoxStaysCentredOnTheOldTownAndTheCroppedQuarterHoldsOnlyIt) {
    ASSERT_TRUE(content::MakeTownClouds(options));
    const std::string whole = content::TownCloudFiles(options)[1];
    // As stored: the old town's 120 x 120 units lie around the origin at the thousandth scale, the
    // whole cloud reaches 100 units along z both ways (up to the spread of the few points a tiny cloud
    // has at its ends).
    TPointCloud stored;
    ASSERT_TRUE(stored.Load(whole));
    EXPECT_NEAR(stored.bbMax.z - stored.bbMin.z, 0.2f, 0.004f);
    // The load moved the cloud by the centre of its box as written: none along x and z.
    const std::vector<char> bytes = Bytes(whole);
    ASSERT_GE(bytes.size(), 4 + 16 * static_cast<size_t>(stored.count));
    float first[4];
    std::memcpy(first, bytes.data() + 4, sizeof first);
    EXPECT_NEAR(first[0], stored.points[0], 0.002f);
    EXPECT_NEAR(first[2], stored.points[2], 0.002f);
    EXPECT_NEAR(stored.bbMax.x - stored.bbMin.x, 0.12f, 0.004f);
    // The crop tool's cut, on the centred cloud: x below -0.01, z below -0.005.
    const std::string quarter = (dir / "c" / "temp" / "smalltown2.ascb").string();
    ASSERT_TRUE(stored.CropAndSave(TVector(-1000, -10000, -10000), TVector(-0.01f, 10, -0.005f), quarter));
    TPointCloud cropped;
    ASSERT_TRUE(cropped.Load(quarter));
    EXPECT_GT(cropped.count, stored.count / 8);
    // Centred on itself again: 50 units across x and 55 along z, the old town's corner alone.
    EXPECT_NEAR(cropped.bbMax.x - cropped.bbMin.x, 0.05f, 0.004f);
    EXPECT_NEAR(cropped.bbMax.z - cropped.bbMin.z, 0.055f, 0.004f);
}

TEST_F(TownContentTest, TwoRunsWriteTheSameTown) {
    ASSERT_TRUE(content::MakeTownClouds(options));
    const std::vector<char> first = Bytes(content::TownCloudFiles(options)[0]);
    ASSERT_TRUE(content::MakeTownClouds(options));
    EXPECT_EQ(first, Bytes(content::TownCloudFiles(options)[0]));
}

}  // namespace
