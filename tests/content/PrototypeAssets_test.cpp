// The prototype scenes' content: the two images decode at the asked size with the shapes the scenes
// rely on (a puff bright in the middle and black at the rim), and the output folder for the posed
// figures exists. (The walker baker's sources come with the walk cycle: scene_content_test.cpp.)
#include "content/PrototypeAssets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "tests/content/TempFolder.h"

namespace {

class PrototypeAssetsTest : public TempFolderTest {};

TEST_F(PrototypeAssetsTest, WritesTheImagesAndTheFolderOfThePosedFigures) {
    const std::string root = Path("root");
    ASSERT_TRUE(content::WritePrototypeAssets(root, 32));
    for (const std::string& file : content::PrototypeAssetFiles(root)) EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_TRUE(std::filesystem::is_directory(root + "/c/walkers"));

    const cv::Mat smoke = cv::imread(root + "/resources/smoke.jpg", cv::IMREAD_GRAYSCALE);
    ASSERT_EQ(smoke.cols, 32);
    ASSERT_EQ(smoke.rows, 32);
    EXPECT_GT(smoke.at<uint8_t>(16, 16), 120);
    for (const cv::Point corner : {cv::Point(0, 0), cv::Point(31, 0), cv::Point(0, 31), cv::Point(31, 31)})
        EXPECT_LT(smoke.at<uint8_t>(corner), 12) << corner;
    const cv::Mat picture = cv::imread(root + "/resources/maxresdefault.jpg", cv::IMREAD_COLOR);
    EXPECT_EQ(picture.cols, 56);
    EXPECT_EQ(picture.rows, 32);
}

TEST_F(PrototypeAssetsTest, AFolderThatCannotBeMadeIsReported) {
    const std::string root = Path("blocked");
    std::ofstream(root) << "a file where the root should be";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(content::WritePrototypeAssets(root, 16));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(root), std::string::npos) << errors;
}

}  // namespace
