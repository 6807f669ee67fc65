/*
 * Checks the generated pier content twice: as OBJ text loaded straight from memory, and as files
 * written to a temporary folder and read back. The mesh test compares group counts and treats any
 * loader output on stderr as a failure, while the file test decodes each JPEG with OpenCV.
 */
#include "content/PierAssets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <opencv2/imgcodecs.hpp>

#include "assets/TMesh.h"
#include "tests/content/TempFolder.h"

namespace {

class PierAssetsTest : public TempFolderTest {};

// The meshes are read with the program's own OBJ loader: one group per object, every face kept.
TEST_F(PierAssetsTest, MeshesLoadAsTheScenesDrawThem) {
    const struct {
        const char* name;
        std::string text;
        int groups;
    } meshes[] = {{"pier", content::PierMeshText(), 6}, {"cube", content::CubeMeshText(), 1},
                  {"boat", content::BoatMeshText(), 1}};
    for (const auto& m : meshes) {
        SCOPED_TRACE(m.name);
        TMesh mesh;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(mesh.LoadObjText(m.text.data(), m.text.size(), m.name, true, MeshUpload::CpuOnly));
        testing::internal::GetCapturedStdout();
        // A group that lost only some of its faces would still pass the count checks below, so the
        // loader's silence is what shows that none was dropped.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no face skipped";
        ASSERT_EQ(mesh.groupCount, m.groups);
        for (int g = 0; g < mesh.groupCount; ++g) EXPECT_GT(mesh.groups[g].indexCount, 0) << g;
    }
}

TEST_F(PierAssetsTest, EveryFileIsWrittenAndThePicturesDecode) {
    const std::string root = Path("runtime");
    ASSERT_TRUE(content::WritePierAssets(root, 16));
    for (const std::string& file : content::PierAssetFiles(root)) {
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        if (file.ends_with(".jpg")) {
            // imread returns an empty Mat instead of throwing when decoding fails, so emptiness is
            // tested before the width.
            const cv::Mat picture = cv::imread(file, cv::IMREAD_COLOR);
            ASSERT_FALSE(picture.empty()) << file;
            EXPECT_EQ(picture.cols, 16) << file;
        }
    }
    // The moon is a bright disc on black.
    const cv::Mat moon = cv::imread(root + "/resources/moon2.jpg", cv::IMREAD_GRAYSCALE);
    // JPEG is lossy, so black is tested as below 20, not as exactly 0.
    EXPECT_LT(moon.at<uchar>(0, 0), 20);
    // With pictures 16 wide, column 8 is the middle, inside the disc.
    EXPECT_GT(moon.at<uchar>(8, 8), 100);
}

}  // namespace
