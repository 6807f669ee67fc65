/*
 * Checks the sea scene's assets in two ways. One test writes them to a temporary folder and loads
 * each file back, pictures through OpenCV and everything else as a mesh; the other inspects the
 * two generated meshes in memory, without touching the disk.
 */
#include "content/SeaAssets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <opencv2/imgcodecs.hpp>

#include "assets/TMesh.h"
#include "tests/content/TempFolder.h"

namespace {

class SeaAssetsTest : public TempFolderTest {};

TEST_F(SeaAssetsTest, EveryFileIsWrittenTheMeshesLoadAndThePicturesDecode) {
    const std::string root = Path("runtime");
    ASSERT_TRUE(content::WriteSeaAssets(root, 16));
    for (const std::string& file : content::SeaAssetFiles(root)) {
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        if (file.ends_with(".jpg")) {
            const cv::Mat picture = cv::imread(file, cv::IMREAD_COLOR);
            ASSERT_FALSE(picture.empty()) << file;
            // The width must equal the size passed to WriteSeaAssets above.
            EXPECT_EQ(picture.cols, 16) << file;
        } else {
            TMesh mesh;
            // Keeps the loader's printing out of the test log. The capture ends before the
            // assertion, because a failed ASSERT returns at once and would leave it running.
            testing::internal::CaptureStdout();
            const bool loaded = mesh.LoadObjb(file, 1.0f, true, MeshUpload::CpuOnly);
            testing::internal::GetCapturedStdout();
            ASSERT_TRUE(loaded) << file;
            ASSERT_EQ(mesh.groupCount, 1) << file;
            EXPECT_GT(mesh.groups[0].indexCount, 0) << file;
        }
    }
}

// The sea lies flat on y = 0 and the statue stands on it, 2 units tall, within reach of the camera.
TEST(SeaMeshes, TheSeaIsFlatAndTheStatueStandsOnIt) {
    const content::ObjbMesh sea = content::SeaPlaneMesh(), statue = content::SeaStatueMesh();
    const auto& s = sea.groups[0].positions;
    // Positions are packed x, y, z, so starting at 1 and stepping by 3 visits the y values alone.
    for (size_t i = 1; i < s.size(); i += 3) ASSERT_EQ(s[i], 0.0f) << i;
    float low = 10, high = -10, widest = 0;
    const auto& p = statue.groups[0].positions;
    for (size_t i = 0; i < p.size(); i += 3) {
        low = std::min(low, p[i + 1]);
        high = std::max(high, p[i + 1]);
        // Distance from the vertical axis, from x and z only.
        widest = std::max(widest, std::hypot(p[i], p[i + 2]));
    }
    EXPECT_FLOAT_EQ(low, 0.0f);
    EXPECT_FLOAT_EQ(high, 2.0f);
    EXPECT_LT(widest, 0.5f);
    for (const content::ObjbMesh* m : {&sea, &statue})
        for (int32_t index : m->groups[0].indices) ASSERT_LT(index, m->groups[0].VertexCount());
}

}  // namespace
