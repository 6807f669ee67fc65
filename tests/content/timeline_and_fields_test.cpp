/*
 * Checks generated show content against the rules its users rely on: the video frame for a scene
 * time, the music's sections against shots and beats, the curl field, the camera wobble and the
 * contour picture. Most tests work on values in memory, while the two wobble tests write a file
 * first and read it back, one as raw bytes and one through CameraPath. Each test builds its own
 * input, so none needs another to run first.
 */
#include <cmath>
#include <cstring>

#include "content/CameraWobble.h"
#include "content/ImageAssets.h"
#include "content/ShowTimeline.h"
#include "content/Soundtrack.h"
#include "content/VelocityField.h"
#include "tests/content/TempFolder.h"

#if __has_include("assets/CameraPath.h")
#include "assets/CameraPath.h"
// Lets the CameraPath test below drop out where its header cannot be found, so the rest still
// builds.
#define OXU_HAVE_CAMERA_PATH 1
#endif

namespace {

using namespace content;

TEST(ShowTimeline, FrameRuleMatchesTheShow) {
    struct Case {
        float t;
        int frame;
    };
    // At least one time from each playback rule, at 25 frames a second with the fraction dropped:
    // 20.5 s gives 244 + 512.5, so frame 756, and 70.5 s restarts from 70 and gives 12.
    const Case cases[] = {{0.0f, 44}, {19.99f, 543}, {20.5f, 756}, {70.5f, 12}, {110.04f, 1}, {175.9f, 1647}};
    for (const Case& c : cases) EXPECT_EQ(VideoFrameAt(c.t), c.frame) << c.t;
    EXPECT_EQ(LastVideoFrame(), 1994);
}

TEST(ShowTimeline, VideoPulsesLandNearTheMusicsEighthsInEveryPlayback) {
    const double eighth = kBeatSeconds / 2;
    // Scene time minus frame time in the four playback rules.
    for (double offset : {-44.0 / 25, -244.0 / 25, 70.0, 110.0}) {
        // The offset counted in eighths, less the pulse's own phase; only the fraction matters,
        // since whole eighths land on the grid again.
        double f = offset / eighth - VideoPulseOffset();
        f -= std::floor(f);
        // Distance to the nearer eighth on either side: a phase of 0.9 is 0.1 away, not 0.9.
        EXPECT_LT(std::fmin(f, 1.0 - f), 0.2) << offset;
    }
}

TEST(Soundtrack, SectionsStartOnTheBeatNearestEachShotAndCoverTheTrack) {
    std::vector<SoundtrackSection> sections = SoundtrackSections(kSoundtrackSeconds);
    ASSERT_EQ(sections.size(), kShotTimes.size());
    for (size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(sections[i].startBeat, NearestBeat(kShotTimes[i])) << sections[i].name;
        // Rounding to the nearest beat moves a start by half a beat at most; 1e-9 absorbs
        // floating-point error.
        EXPECT_LE(std::fabs(sections[i].startBeat * kBeatSeconds - kShotTimes[i]), kBeatSeconds / 2 + 1e-9) << sections[i].name;
        if (i > 0) {
            EXPECT_EQ(sections[i].startBeat, sections[i - 1].endBeat);
        }
    }
    EXPECT_GE(sections.back().endBeat * kBeatSeconds, kSoundtrackSeconds);
    // A short track keeps only the sections that start inside it.
    std::vector<SoundtrackSection> brief = SoundtrackSections(30.0);
    ASSERT_EQ(brief.size(), 2u);
    EXPECT_EQ(brief.back().endBeat, static_cast<int>(std::ceil(30.0 / kBeatSeconds)));
}

TEST(Soundtrack, MixPeaksAtItsLevelAndDoesNotDependOnThreads) {
    std::vector<float> one = SynthesiseSoundtrack(2.0, 1);
    ASSERT_EQ(one.size(), 2u * 88200);
    float peak = 0.0f;
    double energy = 0.0;
    for (float v : one) {
        peak = std::fmax(peak, std::fabs(v));
        energy += v * v;
    }
    EXPECT_NEAR(peak, kPeakLevel, 1e-5);
    EXPECT_GT(std::sqrt(energy / one.size()), 0.01);  // the intro's pads are playing
    // Exact equality of floats, so splitting the work must not change even the order in which
    // samples are summed.
    EXPECT_EQ(SynthesiseSoundtrack(2.0, 3), one);
    EXPECT_TRUE(SynthesiseSoundtrack(0.0, 2).empty());
}

TEST(VelocityField, IsDivergenceFreeInsideAndScaledToUnitLength) {
    const int nx = 12, ny = 24, nz = 12;
    std::vector<float> field = BuildCurlField(nx, ny, nz, 2);
    ASSERT_EQ(field.size(), 3u * nx * ny * nz);
    // x runs fastest, then y, then z, with three components per cell: at(1, 2, 3, 0) reads element
    // 3 * ((3 * 24 + 2) * 12 + 1) = 2667.
    auto at = [&](int x, int y, int z, int c) { return field[3 * ((static_cast<size_t>(z) * ny + y) * nx + x) + c]; };
    float longest = 0.0f;
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
                longest = std::fmax(longest, std::sqrt(at(x, y, z, 0) * at(x, y, z, 0) + at(x, y, z, 1) * at(x, y, z, 1) + at(x, y, z, 2) * at(x, y, z, 2)));
    EXPECT_NEAR(longest, 1.0f, 1e-5);
    // Central differences of a curl taken with central differences cancel away from the faces.
    double divergence = 0.0, size = 0.0;
    // Two cells of margin: the difference at cell 2 reads cells 1 and 3, whose own curl reached
    // cells 0 to 4, still inside the grid.
    for (int z = 2; z < nz - 2; ++z)
        for (int y = 2; y < ny - 2; ++y)
            for (int x = 2; x < nx - 2; ++x) {
                divergence += std::fabs((at(x + 1, y, z, 0) - at(x - 1, y, z, 0)) + (at(x, y + 1, z, 1) - at(x, y - 1, z, 1)) +
                                        (at(x, y, z + 1, 2) - at(x, y, z - 1, 2)));
                size += std::fabs(at(x + 1, y, z, 0) - at(x - 1, y, z, 0));
            }
    // Relative to the size of one term, so the scaling and the omitted half cancel; an all-zero
    // field fails, as 0 is not below 0.
    EXPECT_LT(divergence, 1e-3 * size);
    static_assert(kVelocityWidth * kVelocityHeight * kVelocityDepth * 12 == 50331648, "the show's field size");
}

class StillsTest : public TempFolderTest {};

TEST_F(StillsTest, CameraWobbleRecordsAreSmoothAndLoop) {
    ASSERT_TRUE(WriteCameraWobble(Path("try1.sav"), 200));
    std::vector<char> bytes = ReadAll(Path("try1.sav"));
    ASSERT_EQ(bytes.size(), 200u * kCameraRecordBytes);
    // First float of a record, copied out because the byte buffer promises no float alignment; the
    // modulo makes record 200 read record 0.
    auto x = [&](int i) {
        float v;
        std::memcpy(&v, bytes.data() + static_cast<size_t>(i % 200) * kCameraRecordBytes, 4);
        return v;
    };
    float range = 0.0f, step = 0.0f;
    for (int i = 0; i < 200; ++i) {
        range = std::fmax(range, std::fabs(x(i)));
        step = std::fmax(step, std::fabs(x(i + 1) - x(i)));  // i = 199 checks the wrap to record 0
    }
    EXPECT_GT(range, 0.2f);
    EXPECT_LT(range, 2.0f);
    EXPECT_LT(step, range * 0.25f);
}

#ifdef OXU_HAVE_CAMERA_PATH
TEST_F(StillsTest, CameraPathLoadsTheWobbleWithEnoughRecordsToSmooth) {
    // 80 loaded records (79 in the file) are the fewest whose smoothed channels cover every record.
    ASSERT_TRUE(WriteCameraWobble(Path("try1.sav"), 1024));
    CameraPath path;
    ASSERT_TRUE(path.Load(Path("try1.sav").c_str()));
    // The load holds one record more than the file.
    ASSERT_EQ(path.positions.size(), 1025u);
    EXPECT_EQ(path.channel1.size(), 1025u);
    EXPECT_EQ(path.positionCurve.count, 1025);
    EXPECT_EQ(path.channel2Curve.count, 1025);
}
#endif

TEST_F(StillsTest, ContourPictureIsADarkShapeOnALightGround) {
    cv::Mat picture = DrawContourPicture(320, 180);
    int dark = 0, light = 0;
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x) {
            const cv::Vec3b& p = picture.at<cv::Vec3b>(y, x);
            int grey = (p[0] + p[1] + p[2]) / 3;
            dark += grey <= 128;
            light += grey > 128;
        }
    EXPECT_GT(dark, picture.total() / 20);
    EXPECT_GT(light, dark);
    EXPECT_GT(picture.at<cv::Vec3b>(0, 0)[0], 200);  // the ground
}

}  // namespace
