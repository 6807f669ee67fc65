#include "content/FigureAssets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "animation/body.h"
#include "animation/objloader.h"
#include "assets/TMesh.h"
#include "tests/content/PosedFigure.h"
#include "tests/content/TempFolder.h"

namespace {

using content::FigureLayout;
using content::FigureMeshText;
using content::Gait;
using content::MotionText;
using content::test::LoadFigure;
using content::test::Motion;
using content::test::PosedCentre;

}  // namespace

TEST(FigureAssetsTest, MotionsHoldTheSkeletonTheFigureDrawsAndLoop) {
    const std::set<std::string> drawn = {"hip",   "abdomen", "chest",   "neck",    "head",     "lCollar", "lShldr",
                                         "lForeArm", "lHand", "rCollar", "rShldr", "rForeArm", "rHand",   "lThigh",
                                         "lShin", "lFoot",   "rThigh",  "rShin",   "rFoot"};
    for (const Gait& gait : {Gait::Walk(), Gait::FemaleWalk(), Gait::Run()}) {
        auto motion = Motion(MotionText(gait));
        EXPECT_GE(motion->frameCount - 1, 60);
        EXPECT_EQ(motion->frameCount - 1, gait.MotionFrames());
        EXPECT_EQ(motion->root->name, "hip");
        EXPECT_EQ(motion->root->channels.size(), 6u);
        std::set<std::string> names;
        for (const bvhjoint* joint : motion->joints) {
            names.insert(joint->name);
            if (joint != motion->root) {
                EXPECT_EQ(joint->channels, (std::vector<int>{3, 4, 5})) << joint->name;
            }
        }
        EXPECT_EQ(names, drawn);
        // The frame after the last one is the first again: the step from the last frame to the first
        // is no larger than the steps between neighbouring frames.
        const std::vector<Matrix4>& frames = motion->root->frames;
        float largestStep = 0;
        for (size_t k = 2; k < frames.size(); ++k) largestStep = std::max(largestStep, std::fabs(frames[k][13] - frames[k - 1][13]));
        EXPECT_LE(std::fabs(frames[1][13] - frames.back()[13]), largestStep + 1e-4f);
    }
}

TEST(FigureAssetsTest, PosedFigureStandsUprightFacingZ) {
    TMesh mesh;
    LoadFigure(mesh, FigureMeshText(FigureLayout::FixedFunction));
    ASSERT_EQ(mesh.groupCount, 19);
    body figure(Motion(MotionText(Gait::Walk())).release());
    figure.frame = 1000.0f;
    TMat4 model;
    figure.DrawShaded(&mesh, nullptr, model, false);
    const TVec3 head = PosedCentre(mesh, 18, 18), chest = PosedCentre(mesh, 16, 16);
    const TVec3 leftFoot = PosedCentre(mesh, 1, 1), rightFoot = PosedCentre(mesh, 0, 0);
    const TVec3 leftHand = PosedCentre(mesh, 9, 9), rightHand = PosedCentre(mesh, 8, 8);
    // Centimetres times 0.03: the head about 1.6 m above the feet, the hip near the origin.
    EXPECT_NEAR(head.y - leftFoot.y, 0.03f * 150, 0.03f * 20);
    EXPECT_GT(head.y, chest.y);
    EXPECT_LT(std::fabs(chest.y), 0.03f * 50);
    EXPECT_GT(leftHand.x, 0.03f * 10);
    EXPECT_LT(rightHand.x, -0.03f * 10);
    EXPECT_GT(leftFoot.x, 0.0f);
    EXPECT_LT(rightFoot.x, 0.0f);
    EXPECT_NEAR(head.x, 0, 0.03f * 10);
}

// The pose exporter's preview draws the run over the ground grid (y 0) at every frame position from
// 1000 to 1014, and exports its poses at 1000 + 0.35 i: the run's lowest sole touches the grid and no
// pose reaches below it (within 2 cm, at the 0.03 a centimetre of the shaded draw).
TEST(FigureAssetsTest, TheRunStandsOnTheGround) {
    content::test::PosedFigure run(Gait::Run());
    float lowest = 1e30f;
    for (int step = 0; step <= 56; ++step) {
        const float frame = 1000.0f + 0.25f * static_cast<float>(step);
        run.Pose(frame);
        EXPECT_GT(run.Lowest(), -0.03f * 2) << "frame " << frame;
        lowest = std::min(lowest, run.Lowest());
    }
    for (int i = 0; i < 40; ++i) {
        run.Pose(1000.0f + 0.35f * static_cast<float>(i));
        EXPECT_GT(run.Lowest(), -0.03f * 2) << "pose " << i;
    }
    EXPECT_LT(lowest, 0.03f * 2);
}

TEST(FigureAssetsTest, ReversedPoseMeshMatchesTheFigureUnderTheExportersMapping) {
    TMesh fixed, reversed;
    LoadFigure(fixed, FigureMeshText(FigureLayout::FixedFunction));
    LoadFigure(reversed, FigureMeshText(FigureLayout::Shaded));
    ASSERT_EQ(reversed.groupCount, 19);
    auto motion = Motion(MotionText(Gait::Run()));
    body figure(motion.release());
    figure.frame = 1003.5f;
    TMat4 a, b;
    figure.DrawShaded(&fixed, nullptr, a, false);
    figure.DrawShaded(&reversed, nullptr, b, false);
    // The exporter saves object j with the matrix recorded for group 18 - j.
    for (int group = 0; group < 19; ++group) {
        if (group == 7) continue;  // not drawn by the first layout
        const TVec3 expected = PosedCentre(fixed, group, group);
        const TVec3 saved = PosedCentre(reversed, 18 - group, group);
        EXPECT_NEAR(saved.x, expected.x, 0.06f) << group;
        EXPECT_NEAR(saved.y, expected.y, 0.06f) << group;
        EXPECT_NEAR(saved.z, expected.z, 0.06f) << group;
    }
}

TEST(FigureAssetsTest, MeshesNameTheirMaterialsAndTheReaderFindsThem) {
    for (const std::string& text : {FigureMeshText(FigureLayout::FixedFunction), content::PedestalMeshText()}) {
        EXPECT_NE(text.find("mtllib "), std::string::npos);
        EXPECT_NE(text.find("usemtl "), std::string::npos);
    }
    // Every object of the figure has a material of its own, defined in the material file.
    const std::string figure = FigureMeshText(FigureLayout::FixedFunction), library = content::FigureMaterialText();
    std::set<std::string> used;
    for (size_t at = figure.find("usemtl "); at != std::string::npos; at = figure.find("usemtl ", at + 1)) {
        const std::string name = figure.substr(at + 7, figure.find('\n', at) - at - 7);
        used.insert(name);
        EXPECT_NE(library.find("newmtl " + name + "\n"), std::string::npos) << name;
    }
    EXPECT_EQ(used.size(), 19u);

    TMesh pedestal;
    LoadFigure(pedestal, content::PedestalMeshText());
    EXPECT_EQ(pedestal.groupCount, 2);
    EXPECT_LT(pedestal.bbMin.y, -39.0f);

    objloader reader;
    reader.readText = [](const std::string&, std::string& text) {
        text = content::FigureMaterialText();
        return true;
    };
    reader.ParseToken("mtllib");
    reader.ParseToken("human.mtl");
    ASSERT_EQ(reader.materials.size(), 1u);
    EXPECT_GT(reader.materials[0]->diffuse[0], 0.0f);
    EXPECT_EQ(reader.materials[0]->diffuse[3], 1.0f);
}

class FigureAssetsFilesTest : public TempFolderTest {};

TEST_F(FigureAssetsFilesTest, WritesEveryFileUnderMeshes) {
    ASSERT_TRUE(content::WriteFigureAssets(dir.string()));
    for (const std::string& file : content::FigureAssetFiles(dir.string())) {
        EXPECT_EQ(file.rfind(dir.string() + "/meshes/", 0), 0u) << file;
        EXPECT_FALSE(ReadAll(file).empty()) << file;
    }
    testing::internal::CaptureStdout();
    bvhloader walk(dir.string() + "/meshes/avatar_walk.bvh");
    testing::internal::GetCapturedStdout();
    EXPECT_GT(walk.frameCount, 61);
}

