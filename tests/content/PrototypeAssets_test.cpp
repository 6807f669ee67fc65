// The prototype scenes' content: the two images decode at the asked size with the shapes the scenes
// rely on (a puff bright in the middle and black at the rim), and the output folder for the posed
// figures exists; the lidar scenes' walking figures stand on their sites' ground, and nothing of a
// site passes between the viewer and them as it drifts by. (The walker baker's sources come with
// the walk cycle: scene_content_test.cpp.)
#include "content/PrototypeAssets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string>
#include <vector>

#include "content/FigureAssets.h"
#include "content/ObjbMesh.h"
#include "tests/content/PosedFigure.h"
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

float Dot(const TVec3& a, const TVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Where along the segment from a to b (0 at a, 1 at b) it first crosses a triangle of the mesh moved
// by `shift`; nothing when it crosses none.
std::optional<float> FirstCrossing(const content::ObjbMesh& mesh, const TVec3& shift, const TVec3& a, const TVec3& b) {
    const TVec3 d = b - a;
    std::optional<float> first;
    for (const content::ObjbGroup& g : mesh.groups) {
        auto corner = [&](int32_t k) {
            return TVec3(g.positions[3 * k], g.positions[3 * k + 1], g.positions[3 * k + 2]) + shift;
        };
        for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
            const TVec3 p0 = corner(g.indices[t]), e1 = corner(g.indices[t + 1]) - p0, e2 = corner(g.indices[t + 2]) - p0;
            const TVec3 q = d.Cross(e2);
            const float det = Dot(e1, q);
            if (std::fabs(det) < 1e-9f) continue;
            const TVec3 s = a - p0;
            const float u = Dot(s, q) / det;
            if (u < 0 || u > 1) continue;
            const TVec3 r = s.Cross(e1);
            const float v = Dot(d, r) / det;
            if (v < 0 || u + v > 1) continue;
            const float along = Dot(e2, r) / det;
            if (along > 0 && along < 1 && (!first || along < *first)) first = along;
        }
    }
    return first;
}

// A lidar scene as it shows its site and figures: the site drifting along -z at 3 units a second, the
// figures' points (the figure posed 3 units before the scanner at the origin, as the animated scan
// draws it) 12 units further on, 0.5 to either side. Its figure's motion and its site.
struct LidarScene {
    const char* name;
    content::Gait gait;
    content::ObjbMesh site;
};

std::vector<LidarScene> LidarScenes() {
    return {{"the court of the walking figures", content::Gait::Walk(), content::LidarCourtMesh()},
            {"the road of the walking women", content::Gait::FemaleWalk(), content::LidarRoadMesh()}};
}

constexpr float kFigureSides[2] = {0.5f, -0.5f};
constexpr float kFiguresAhead = 12.0f;

TMat4 ScanModel() { return TMat4::Translate(TVec3(0, 0, 3)); }

// Every pose the scan takes (frames 1000 + 0.45 i, i = 0 to 29) stands with its sole on the ground
// under the figures (the ground's top, found straight below them): the soles rock a little from heel
// to toe about it, neither sunk into the ground nor above it.
TEST(LidarSites, TheWalkingFiguresStandOnTheGround) {
    for (const LidarScene& scene : LidarScenes()) {
        SCOPED_TRACE(scene.name);
        content::test::PosedFigure figure(scene.gait);
        for (const float side : kFigureSides) {
            const TVec3 above(side, 10, 3 + kFiguresAhead), below(side, -10, 3 + kFiguresAhead);
            const std::optional<float> hit = FirstCrossing(scene.site, TVec3(0, 0, 0), above, below);
            ASSERT_TRUE(hit.has_value()) << "no ground under the figure at x " << side;
            const float ground = above.y + (below.y - above.y) * *hit;
            for (int i = 0; i < 30; ++i) {
                figure.Pose(static_cast<float>(1000 + 0.45 * i), ScanModel());
                EXPECT_NEAR(figure.Lowest(), ground, 0.25f) << "pose " << i << ", the ground at " << ground;
            }
        }
    }
}

// From the desktop's viewer (0, 2, 0) and the headset's (0, 2, 6), over the first 12 s (the court
// has drifted past by then), no part of the site crosses the line to the centre of any part of either
// figure above its feet, in a stride's poses.
TEST(LidarSites, NothingOfTheSitePassesBetweenTheViewerAndTheFigures) {
    for (const LidarScene& scene : LidarScenes()) {
        SCOPED_TRACE(scene.name);
        content::test::PosedFigure figure(scene.gait);
        std::vector<TVec3> parts;
        for (const int pose : {0, 8, 15, 23}) {
            figure.Pose(static_cast<float>(1000 + 0.45 * pose), ScanModel());
            for (const TVec3& centre : figure.PartCentres(false)) parts.push_back(centre);
        }
        for (const TVec3& viewer : {TVec3(0, 2, 0), TVec3(0, 2, 6)}) {
            for (int step = 0; step <= 48; ++step) {
                const float t = 0.25f * static_cast<float>(step);
                int crossed = 0;
                for (const float side : kFigureSides)
                    for (const TVec3& part : parts) {
                        const TVec3 target = part + TVec3(side, 0, kFiguresAhead);
                        crossed += FirstCrossing(scene.site, TVec3(0, 0, -3 * t), viewer, target).has_value();
                    }
                EXPECT_EQ(crossed, 0) << "from " << viewer << " at " << t << " s";
            }
        }
    }
}

}  // namespace
