// The scenes' asset groups: each sampled mesh fills its scene's grid once with the scene's own
// sampler arguments, the walk cycle moves without changing its triangles and gives the walker
// baker its frames 51 to 56 as OBJ text, the depth recording
// reads back in the recording format, the lidar scenes' meshes stand where their scenes look for
// them, and the group files are all made.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "assets/DepthRecording.h"
#include "assets/TMesh.h"
#include "assets/TextureObject.h"
#include "content/RainbowSceneAssets.h"
#include "content/SceneContent.h"
#include "tests/content/ObjGroupChecks.h"
#include "tests/content/TempFolder.h"

namespace {

class SceneContentTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        options = content::ContentOptions::Tiny(dir.string());
    }
    content::ContentOptions options;
};

struct SampledMesh {
    const char* file;  // under the root
    int gridSide;      // the scene's grid
    int multA, multB;
    float loadScale;
    bool forceRaw;
    float density;
    TVector boxMin;
    bool dealt = false;  // one group dealt out round and cut past the grid (the crowd)
};

// At the test content's sizes, as at the scenes' (tests/e2e/sampled_meshes_e2e_test.cpp): every draw
// of a mesh lands in a texel of its own, so the ring ends back at texel 0; the crowd, dealt out so
// that any run of it holds everyone, wraps once and stops early in its second pass.
TEST_F(SceneContentTest, EverySampledMeshFillsItsSceneGridOnce) {
    for (const content::SceneAssetGroup& group : content::SceneAssetGroups(options))
        ASSERT_TRUE(content::MakeSceneAssetGroup(options, group.name)) << group.name;
    const SampledMesh meshes[] = {
        {"/c/walkers2/mesh.0001.objb", 1000, 10, 81, 0.012f, true, 0.126f, TVector(-1000, -10, -1000)},
        {"/c/walkers2/mesh.0003.objb", 1000, 10, 81, 0.012f, true, 0.126f, TVector(-1000, -10, -1000)},
        {"/newresources/agalma3.objb", 1000, 21, 12, 50.0f, false, -1.0f, TVector(-1000, 0, -1000)},
        {"/newresources/agalma3cut.objb", 1224, 40, 25, 1.0f, false, -1.0f, TVector(-1000, -1000, 0)},
        {"/newresources/cupidhead.objb", 1224, 20, 25, 1.0f, false, -1.0f, TVector(-1000, -100, 0)},
        {"/newresources/standing.objb", 800, 1, 52, 1.0f, false, -1.0f, TVector(-1000, 0, -1000)},
        {"/newresources/people.objb", 2024, 116, 1, 1.0f, false, -1.0f, TVector(-1000, 0, -1000), true},
        {"/newresources/sceneboat.objb", 2048, 1, 264, 1.0f, false, -1.0f, TVector(-1000, 0, -1000)},
        {"/newresources/gto.objb", 2048, 1, 1425, 1.0f, false, -1.0f, TVector(-1000, -1, -1000)},
        {"/newresources/headsgarbled.objb", 2048, 1, 164, 1.0f, false, -1.0f, TVector(-1000, 0, -1000)},
        {"/newresources/eyes.objb", 512, 1, 13004, 1.0f, false, -1.0f, TVector(-1000, -10000, -1000)},
        {"/newresources/oxuplane.objb", 1100, 40, 17, 1.0f, false, -1.0f, TVector(-1000, -1000.121f, -1000)},
        {"/newresources/foryourlove.objb", 1100, 35, 17, 1.0f, false, -1.0f, TVector(-1000, -1000.121f, -1000)},
        {"/c/temp/oxuplane.objb", 1100, 40, 17, 1.0f, false, -1.0f, TVector(-1000, -1000.121f, -1000)},
        {"/c/temp/foryourlove.objb", 1100, 40, 17, 1.0f, false, -1.0f, TVector(-1000, -1000.121f, -1000)},
    };
    for (const SampledMesh& m : meshes) {
        SCOPED_TRACE(m.file);
        const int texels = static_cast<int>(std::llround(double(m.gridSide) * m.gridSide * options.sceneFill));
        TextureObject source;
        source.AllocateArrays(texels, 1);
        for (int i = 0; i < 4 * texels; ++i) source.positions[i] = std::numeric_limits<float>::quiet_NaN();
        source.loadScale = m.loadScale;
        source.forceRaw = m.forceRaw;
        ASSERT_TRUE(source.LoadAndSample(Path(std::string(m.file).substr(1)), texels, 1, m.multA, m.multB, TVector(1, 1, 1), m.boxMin,
                                         TVector(10000, 1000, 100), m.density));
        int empty = 0;
        for (int k = 0; k < texels; ++k) empty += std::isnan(source.positions[4 * k]) ? 1 : 0;
        EXPECT_EQ(empty, 0);
        // The walk cycle's smallest tessellation is more than this test grid needs; its fill at the
        // scene's size is checked below.
        if (m.dealt) {
            EXPECT_LT(source.sampleCount, texels / 5) << "the ring wraps once and stops early in its second pass";
        } else if (m.density < 0) {
            EXPECT_EQ(source.sampleCount, 0) << "draws that the ring takes round again";
        }
    }
}

// The opening prototype's camera starts at (0, 2, 5.7) looking along -z with a vertical field of 45
// degrees in a 16:9 window: both of its meshes lie wholly in that view, the letters above the heart.
TEST_F(SceneContentTest, TheOpeningsMeshesStandInItsFirstView) {
    ASSERT_TRUE(content::MakeSceneAssetGroup(options, "Start scene"));
    const double halfHeight = std::tan(22.5 * 3.14159265358979 / 180.0), halfWidth = halfHeight * 16.0 / 9.0;
    TVector boxes[2][2];
    int k = 0;
    for (const char* file : {"c/temp/oxuplane.objb", "c/temp/foryourlove.objb"}) {
        SCOPED_TRACE(file);
        TMesh mesh;
        ASSERT_TRUE(mesh.LoadObjb(Path(file), 1.0f, true, MeshUpload::CpuOnly));
        boxes[k][0] = mesh.bbMin;
        boxes[k][1] = mesh.bbMax;
        for (int corner = 0; corner < 8; ++corner) {
            const TVector p((corner & 1 ? mesh.bbMax : mesh.bbMin).x, (corner & 2 ? mesh.bbMax : mesh.bbMin).y,
                            (corner & 4 ? mesh.bbMax : mesh.bbMin).z);
            const double depth = 5.7 - p.z;
            ASSERT_GT(depth, 0.5);
            EXPECT_LT(std::fabs(p.x) / depth, halfWidth) << corner;
            EXPECT_LT(std::fabs(p.y - 2.0) / depth, halfHeight) << corner;
        }
        ++k;
    }
    EXPECT_GT(0.5f * (boxes[0][0].y + boxes[0][1].y), boxes[1][1].y - 0.3f) << "the letters stand above the heart";
}

// Each walker triangle takes ceil(10 x 81 x 0.126) = 103 draws whatever its size, so the frames of the
// scene's full 1000 x 1000 grid hold the triangles whose draws first reach it, the same list in every
// frame: the scene's sampler overwrites less than one triangle's draws of each.
TEST_F(SceneContentTest, WalkCycleFillsTheSceneGridByItsTriangleCount) {
    options.sceneFill = 1.0;
    ASSERT_TRUE(content::MakeSceneAssetGroup(options, "ParticleShadow scene"));
    std::vector<int32_t> firstIndices;
    for (int frame = 1; frame <= options.walkerFrames; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "c/walkers2/mesh.%04d.objb", frame);
        TMesh mesh;
        ASSERT_TRUE(mesh.LoadObjb(Path(name), 0.012f, true, MeshUpload::CpuOnly)) << name;
        ASSERT_EQ(mesh.groupCount, 1);
        const TMeshGroup& g = mesh.groups[0];
        EXPECT_EQ(g.indexCount / 3, (1000 * 1000 + 102) / 103) << name;
        const std::vector<int32_t> indices(g.indices.get(), g.indices.get() + g.indexCount);
        if (frame == 1) firstIndices = indices;
        EXPECT_EQ(indices, firstIndices) << name;
    }
}

TEST_F(SceneContentTest, WalkCycleFramesMoveTheSameTriangles) {
    const float detail = content::WalkerDetailFor(500);
    const content::ObjbMesh first = content::BuildWalkerFrame(1, 56, detail);
    EXPECT_LE(content::TriangleCount(first), 500);
    EXPECT_GT(content::TriangleCount(first), 400);
    for (int frame : {2, 28, 56}) {
        const content::ObjbMesh other = content::BuildWalkerFrame(frame, 56, detail);
        ASSERT_EQ(other.groups.size(), first.groups.size());
        for (size_t g = 0; g < first.groups.size(); ++g) {
            EXPECT_EQ(other.groups[g].indices, first.groups[g].indices) << "frame " << frame;
            EXPECT_NE(other.groups[g].positions, first.groups[g].positions) << "frame " << frame;
        }
    }
    // The cycle closes: the frame after the last is the first.
    const content::ObjbMesh wrapped = content::BuildWalkerFrame(57, 56, detail);
    for (size_t i = 0; i < first.groups[0].positions.size(); ++i)
        ASSERT_NEAR(wrapped.groups[0].positions[i], first.groups[0].positions[i], 1e-4f);
}

// Every frame of the walk cycle stands on y 0, where the walker baker's preview draws its ground grid
// and the lidar-tree scene its ground (the particle-shadow scene's walker programs put the walker on
// the island): in each frame the lowest point of the planted foot lies within 0.06 of it (under 2 per
// cent of the walker's height).
TEST_F(SceneContentTest, EveryFrameOfTheWalkCycleStandsOnTheGround) {
    const float detail = content::WalkerDetailFor(500);
    for (int frame = 1; frame <= 56; ++frame) {
        float box[6];
        content::BuildWalkerFrame(frame, 56, detail).Bounds(box);
        EXPECT_NEAR(box[1], 0.0f, 0.06f) << "frame " << frame;
        EXPECT_GT(box[4], 3.0f) << "frame " << frame;
    }
}

// The walker baker bakes frames 51 to 56 from the OBJ text beside them, so that text is the frame
// itself: the OBJ loader reads it as one group of the frame's vertices whose triangles, corner by
// corner, stand at the frame's positions, with the frame's normals in the group's colours and their x
// and y in its normals (where the baked file keeps them). A cycle without those frames has no sources.
TEST_F(SceneContentTest, TheWalkerBakersSourcesAreTheWalkCyclesOwnFrames) {
    const auto sources = [](const content::ContentOptions& o) {
        std::vector<std::string> found;
        for (const content::SceneAssetGroup& group : content::SceneAssetGroups(o))
            for (const std::string& file : group.files)
                if (file.size() > 4 && file.compare(file.size() - 4, 4, ".obj") == 0) found.push_back(file);
        return found;
    };
    EXPECT_TRUE(sources(options).empty()) << "a cycle of " << options.walkerFrames << " frames";
    options.walkerFrames = 56;
    const std::vector<std::string> listed = sources(options);
    ASSERT_EQ(listed.size(), 6u);
    ASSERT_TRUE(content::MakeSceneAssetGroup(options, "ParticleShadow scene"));
    for (int n = 51; n <= 56; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "c/walkers2/mesh.%04d", n);
        SCOPED_TRACE(name);
        EXPECT_EQ(listed[n - 51], Path(std::string(name) + ".obj"));
        TMesh frame, source;
        testing::internal::CaptureStdout();
        const bool loaded = frame.LoadObjb(Path(std::string(name) + ".objb"), 1.0f, true, MeshUpload::CpuOnly) &&
                            source.LoadObj(Path(std::string(name) + ".obj"), true, MeshUpload::CpuOnly);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded);
        ASSERT_EQ(frame.groupCount, 1);
        ASSERT_EQ(source.groupCount, 1);
        const TMeshGroup& f = frame.groups[0];
        ASSERT_EQ(source.groups[0].vertexCount, f.vertexCount);
        ExpectObjGroupCorners(source.groups[0], f.positions.get(), f.normals.get(), f.indices.get(), f.indexCount);
        for (const auto& [got, want] : {std::pair{source.bbMin, frame.bbMin}, std::pair{source.bbMax, frame.bbMax}}) {
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.z, want.z);
        }
    }
}

// The rainbow scene's files as the scene reads them: the sampler over the crowd's mesh leaves points
// on every one of its people, none below the ground or above a raised hand; the runners hold one
// gallop pose for each of their 160 frames.
TEST_F(SceneContentTest, TheRainbowsGridHoldsTheWholeCrowdAndItsRunnersGallop) {
    ASSERT_TRUE(content::MakeSceneAssetGroup(options, "ParticleShadowRainbow scene"));
    const int texels = static_cast<int>(std::llround(2024.0 * 2024.0 * options.sceneFill));
    TextureObject crowd;
    crowd.AllocateArrays(texels, 1);
    ASSERT_TRUE(crowd.LoadAndSample(Path("newresources/people.objb"), texels, 1, 116, 1, TVector(1, 1, 1),
                                    TVector(-1000, 0, -1000), TVector(10000, 1000, 1000), -1.0f));
    const std::vector<content::CrowdFigure> people = content::CrowdLayout();
    std::vector<int> points(people.size(), 0);
    float lowest = 1e9f, highest = -1e9f;
    for (int k = 0; k < texels; ++k) {
        const float* p = &crowd.positions[4 * k];
        lowest = std::min(lowest, p[1]);
        highest = std::max(highest, p[1]);
        for (size_t f = 0; f < people.size(); ++f)
            if (std::hypot(p[0] - people[f].x, p[2] - people[f].z) < 0.5f) ++points[f];
    }
    EXPECT_EQ(std::count(points.begin(), points.end(), 0), 0) << "people the grid shows nothing of";
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LT(highest, 2.5f);

    TMesh runners;
    ASSERT_TRUE(runners.LoadObjb(Path("newresources/cheetah2.objb"), 1.0f, true, MeshUpload::CpuOnly));
    EXPECT_EQ(runners.groupCount, 160);
    for (int g = 0; g < runners.groupCount; ++g) EXPECT_EQ(runners.groups[g].indexCount, runners.groups[0].indexCount) << g;
    for (const char* image : {"newresources/bg03.jpg", "newresources/city3.jpg", "newresources/moon.jpg"})
        EXPECT_FALSE(cv::imread(Path(image)).empty()) << image;
}

TEST_F(SceneContentTest, HerdGroupsAreTheWalkCyclesPosesOfOneShape) {
    const content::ObjbMesh herd = content::BuildBuffaloWalk(29, 0.3f);
    ASSERT_EQ(herd.groups.size(), 29u);
    const content::ObjbGroup& first = herd.groups[0];
    ASSERT_FALSE(first.indices.empty());
    float lowest = 1e9f;
    for (size_t i = 1; i < first.positions.size(); i += 3) lowest = std::min(lowest, first.positions[i]);
    EXPECT_NEAR(lowest * 0.006f, 0.0f, 0.08f) << "hooves on the ground at the drawing scale";
    for (size_t g : {size_t{1}, size_t{14}, herd.groups.size() - 1}) {
        SCOPED_TRACE(g);
        EXPECT_EQ(herd.groups[g].indices, first.indices);
        EXPECT_NE(herd.groups[g].positions, first.positions);
    }
}

TEST_F(SceneContentTest, TheRecordingReadsBackAsDepthAndFlowFrames) {
    ASSERT_TRUE(content::MakeSceneAssetGroup(options, "KinectEffect scene"));
    const std::string folder = Path("newresources/3/");
    for (int k = 0; k < options.depthFrames; ++k) {
        const int n = content::kFirstRecordedFrame + k;
        SCOPED_TRACE(n);
        const cv::Size size(options.depthWidth, options.depthHeight);
        const cv::Mat depth = oxu::LoadRecordingFrame(oxu::DepthFramePath(folder, n), size);
        const cv::Mat velocity = oxu::LoadRecordingFrame(oxu::VelocityFramePath(folder, n), size);
        ASSERT_FALSE(depth.empty());
        ASSERT_FALSE(velocity.empty());
        int figure = 0, lastRows = 0;
        for (int i = 0; i < depth.rows * depth.cols; ++i) {
            const int depthMm = oxu::FrameDepth(depth, i);
            figure += depthMm > 0 ? 1 : 0;
            if (i >= (depth.rows - 2) * depth.cols) lastRows += depthMm;
            if (depthMm > 0) {
                EXPECT_GT(depthMm, 1000);
                EXPECT_LT(depthMm, 2500);
            }
        }
        EXPECT_GT(figure, depth.rows * depth.cols / 20) << "a figure stands in the frame";
        EXPECT_EQ(lastRows, 0) << "the sensor's last two rows stay empty";
        for (int i = 0; i < velocity.rows * velocity.cols; ++i) ASSERT_EQ(velocity.ptr<cv::Vec3b>()[i][2], 0);
    }
    EXPECT_FALSE(std::filesystem::exists(oxu::DepthFramePath(folder, content::kFirstRecordedFrame + options.depthFrames)));
}

TEST_F(SceneContentTest, GroupsListEveryFileTheyMake) {
    for (const content::SceneAssetGroup& group : content::SceneAssetGroups(options)) {
        SCOPED_TRACE(group.name);
        ASSERT_TRUE(content::MakeSceneAssetGroup(options, group.name));
        for (const std::string& file : group.files) EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    }
    const cv::Mat sky = cv::imread(Path("c/temp/skybox.bmp"));
    ASSERT_FALSE(sky.empty());
    EXPECT_EQ(sky.cols * 3, sky.rows * 4) << "a 4 x 3 cross";
    EXPECT_FALSE(content::MakeSceneAssetGroup(options, "no such scene"));
}

// The skybox drawing's faces: texture coordinate and cube corner of its four corners, in its order.
struct CubeFace {
    float uv[4][2];
    int corner[4][3];
};
const CubeFace kCubeFaces[6] = {
    {{{0.25f, 0}, {0.5f, 0}, {0.5f, 0.3333f}, {0.25f, 0.3333f}}, {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}},
    {{{0.25f, 0.3333f}, {0.5f, 0.3333f}, {0.5f, 0.6666f}, {0.25f, 0.6666f}}, {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}},
    {{{0.25f, 0.6666f}, {0.5f, 0.6666f}, {0.5f, 1}, {0.25f, 1}}, {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}},
    {{{1, 0.6666f}, {0.75f, 0.6666f}, {0.75f, 0.3333f}, {1, 0.3333f}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}},
    {{{0.75f, 0.6666f}, {0.75f, 0.3333f}, {0.5f, 0.3333f}, {0.5f, 0.6666f}}, {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}}},
    {{{0.25f, 0.3333f}, {0.25f, 0.6666f}, {0, 0.6666f}, {0, 0.3333f}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}}},
};

// The image's colour at texture coordinate (s, t), t = 0 the first row, bilinear and repeating as the
// scenes sample it.
cv::Vec3f SampleRepeating(const cv::Mat& image, float s, float t) {
    const float x = s * image.cols - 0.5f, y = t * image.rows - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int px, int py) {
        return cv::Vec3f(image.at<cv::Vec3b>(((py % image.rows) + image.rows) % image.rows,
                                             ((px % image.cols) + image.cols) % image.cols));
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

// Along the cube edge shared by face f's corners i, j: the texture coordinate at fraction a, moved
// `inset` texels into the face.
cv::Point2f EdgePoint(const cv::Mat& image, const CubeFace& f, int i, int j, float a, float inset) {
    cv::Point2f p(f.uv[i][0] + (f.uv[j][0] - f.uv[i][0]) * a, f.uv[i][1] + (f.uv[j][1] - f.uv[i][1]) * a);
    float cs = 0, ct = 0;
    for (const auto& uv : f.uv) {
        cs += uv[0] / 4;
        ct += uv[1] / 4;
    }
    cv::Point2f in(cs - p.x, ct - p.y);
    in.x = in.x > 1e-4f ? 1.0f / image.cols : (in.x < -1e-4f ? -1.0f / image.cols : 0.0f);
    in.y = in.y > 1e-4f ? 1.0f / image.rows : (in.y < -1e-4f ? -1.0f / image.rows : 0.0f);
    // Only the component across the edge: along it the point keeps its place.
    if (std::fabs(f.uv[j][0] - f.uv[i][0]) > 1e-4f) in.x = 0;
    if (std::fabs(f.uv[j][1] - f.uv[i][1]) > 1e-4f) in.y = 0;
    return p + in * inset;
}

// The sky cube read as the skybox draws it: where two faces meet, the texels on either side of the
// shared edge show the same sky (a panorama, or a cross whose faces are not laid out as the drawing
// turns them, shows a seam there); straight up is dark night, the horizon glows, the ground is dark.
TEST_F(SceneContentTest, TheSkyCrossMeetsItselfAtEveryEdgeOfTheCube) {
    options.sceneImageSize = 128;  // faces fine enough that the sky's own gradient is small over a few texels
    ASSERT_TRUE(content::MakeSceneAssetGroup(options, "scene images"));
    const cv::Mat sky = cv::imread(Path("c/temp/skybox.bmp"));
    ASSERT_FALSE(sky.empty());
    ASSERT_EQ(sky.cols * 3, sky.rows * 4);
    int edges = 0;
    for (int fa = 0; fa < 6; ++fa)
        for (int fb = fa + 1; fb < 6; ++fb)
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    const CubeFace &a = kCubeFaces[fa], &b = kCubeFaces[fb];
                    if (j != (i + 1) % 4) continue;
                    int bi = -1, bj = -1;
                    for (int k = 0; k < 4; ++k) {
                        if (std::equal(b.corner[k], b.corner[k] + 3, a.corner[i])) bi = k;
                        if (std::equal(b.corner[k], b.corner[k] + 3, a.corner[j])) bj = k;
                    }
                    if (bi < 0 || bj < 0) continue;
                    ++edges;
                    std::vector<double> seam;  // the median: a star beside the edge stays on one side
                    for (int k = 1; k < 20; ++k) {
                        const float f = k / 20.0f;
                        const cv::Point2f pa = EdgePoint(sky, a, i, j, f, 1.5f), pb = EdgePoint(sky, b, bi, bj, f, 1.5f);
                        seam.push_back(cv::norm(SampleRepeating(sky, pa.x, pa.y) - SampleRepeating(sky, pb.x, pb.y), cv::NORM_L1) / 3);
                    }
                    std::nth_element(seam.begin(), seam.begin() + 9, seam.end());
                    EXPECT_LT(seam[9], 4.0) << "faces " << fa << " and " << fb;
                }
    EXPECT_EQ(edges, 12);
    auto brightness = [&](float s, float t) {
        const cv::Vec3f c = SampleRepeating(sky, s, t);
        return c[0] + c[1] + c[2];
    };
    const float zenith = brightness(0.375f, 0.5f), ground = brightness(0.875f, 0.5f);
    const float horizon = brightness(0.375f, 0.3333f * 0.52f);  // the face z = -s just above its middle
    EXPECT_GT(horizon, zenith * 2);
    EXPECT_GT(horizon, ground * 2);
    const cv::Vec3f top = SampleRepeating(sky, 0.375f, 0.5f);
    EXPECT_GT(top[0], top[2]) << "a blue night overhead (bytes blue, green, red, read with the swap)";
}

}  // namespace

// The lidar scenes' meshes stand where their scenes need them: the statue on the ground (the town
// scene's sampler keeps only what lies above y 0), the scanned site within the scanner's 50-unit
// reach of both its positions, the bird's wings along z (the axis its program beats them about).
TEST_F(SceneContentTest, TheLidarScenesMeshesStandWhereTheirScenesLookForThem) {
    ASSERT_TRUE(content::MakeSceneAssetGroup(options, "lidar scenes"));
    TMesh statue, site, bird;
    ASSERT_TRUE(statue.LoadObjb(Path("newresources/agalma2.objb"), 1.0f, true, MeshUpload::CpuOnly));
    ASSERT_TRUE(site.LoadObjb(Path("newresources/lidar4.objb"), 1.0f, true, MeshUpload::CpuOnly));
    ASSERT_TRUE(bird.LoadObjb(Path("newresources/bird.objb"), 1.0f, true, MeshUpload::CpuOnly));
    EXPECT_NEAR(statue.bbMin.y, 0.0f, 0.02f);
    EXPECT_NEAR(statue.bbMax.y, 2.4f, 0.15f);
    for (const TVector scanner : {TVector(0, 5, 10), TVector(0, 5, 2)}) {
        for (int corner = 0; corner < 8; ++corner) {
            const TVector c((corner & 1) ? site.bbMax.x : site.bbMin.x, (corner & 2) ? site.bbMax.y : site.bbMin.y,
                            (corner & 4) ? site.bbMax.z : site.bbMin.z);
            EXPECT_LT((c - scanner).Length(), 50.0f) << "corner " << corner;
        }
    }
    EXPECT_GT(site.bbMax.y, 8.0f) << "the large tree stands over the scanner";
    EXPECT_GT(bird.bbMax.z - bird.bbMin.z, bird.bbMax.x - bird.bbMin.x) << "wings along z, wider than the body is long";
    EXPECT_FALSE(cv::imread(Path("newresources/floralPost.png")).empty());

    TextureObject particles;
    particles.AllocateArrays(256, 256);
    ASSERT_TRUE(particles.LoadAndSample(Path("newresources/agalma2.objb"), 256, 256, 3, 1, TVector(1, 1, 1),
                                        TVector(-1000, -0.0f, -1000), TVector(10000, 1000, 100), -1.0f));
    EXPECT_GT(particles.sampleCount, 0);
}
