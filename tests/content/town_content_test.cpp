// The town clouds: they read back through the system's cloud loader, stand on the ground with
// houses above it, carry intensities in 0 to 1, and the crop tool's input is the same cloud.
#include <algorithm>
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

TEST_F(TownContentTest, TwoRunsWriteTheSameTown) {
    ASSERT_TRUE(content::MakeTownClouds(options));
    const std::vector<char> first = Bytes(content::TownCloudFiles(options)[0]);
    ASSERT_TRUE(content::MakeTownClouds(options));
    EXPECT_EQ(first, Bytes(content::TownCloudFiles(options)[0]));
}

}  // namespace
