// The show's GLSL programs on the real driver: they build, the compute programs move every particle of
// a grid that is not a multiple of their work group, start from a defined state whatever the buffers
// held, form what the clock asks for, and the post pass fades in and shows the credits.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "assets/ParticleComputeShader.h"
#include "render/DrawHelpers.h"
#include "render/TShader.h"
#include "render/TextureArray.h"
#include "tests/scenes/ProgramChecks.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::CompileStatus;
using oxu::test::FillBuffer;
using oxu::test::FloatTexture;
using oxu::test::GLTest;
using oxu::test::LinkStatus;
using oxu::test::ReadRecords;

constexpr float kValidMark = 7531.0f;

GLuint ByteTexture(int width, int height, const std::vector<unsigned char>& rgb) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

// The length of record k's first three values (a position's distance from the centre).
float RecordLength(const std::vector<float>& records, int k) {
    const float* r = &records[4 * static_cast<size_t>(k)];
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

TEST(OtherProgramsGL, EveryProgramOfTheShowAndTheEngineBuilds) {
    ASSERT_TRUE(oxu::test::GLTestContext::Open()) << oxu::test::GLTestContext::Error();
    const char* pairs[][2] = {
        {"../shaders/common/v_fixed.cpp", "../shaders/common/f_fixed.cpp"},
        {"../shaders/common/v_fixed.cpp", "../shaders/common/f_fixedtexture.cpp"},
        {"../shaders/v_pointsVRSimple2.cpp", "../shaders/f_pointsVRSimple2.cpp"},
        {"../shaders/Other/v_Material1.cpp", "../shaders/Other/f_Material1.cpp"},
        {"../shaders/Other/v_smog.cpp", "../shaders/Other/f_Smog.cpp"},
        {"../shaders/Other/v_postprocess.cpp", "../shaders/Other/f_postprocessSSAO.cpp"},
        {"../shaders/Other/v_particles.cpp", "../shaders/Other/f_particles.cpp"},
    };
    for (const auto& pair : pairs) {
        TShader shader;
        shader.Load(pair[0], pair[1]);
        EXPECT_EQ(CompileStatus(shader.VertexShader), GL_TRUE) << pair[0];
        EXPECT_EQ(CompileStatus(shader.FragmentShader), GL_TRUE) << pair[1];
        EXPECT_EQ(LinkStatus(shader.Program), GL_TRUE) << pair[0] << " + " << pair[1];
    }
    for (const char* path : {"../shaders//Other/ComputeShader1.cpp", "../shaders//Other/ComputeShader2.cpp"}) {
        ParticleComputeShader compute;
        compute.SetSize(16, 16);
        compute.Load(path);
        EXPECT_EQ(LinkStatus(compute.program), GL_TRUE) << path;
    }
    EXPECT_NO_GL_ERROR();
}

// A compute program over a 40 x 40 grid: 2 x 2 work groups of 16 x 16 reach only 1024 of the 1600
// particles directly; the program must move the rest too.
class OtherComputeGL : public GLTest {
protected:
    static constexpr int kWidth = 40;
    static constexpr int kCount = kWidth * kWidth;

    void LoadProgram(const char* path) {
        compute_.SetSize(kWidth, kWidth);
        compute_.Load(path);
        ASSERT_EQ(LinkStatus(compute_.program), GL_TRUE);
        // Set n: particle k sits on the sphere of radius SetRadius(n), its colour SetColour(n); the
        // fourth position value is the mesh group number (here 3), which is no colour.
        std::vector<float> colours(kCount * 4);
        for (int n = 0; n < 8; ++n) {
            std::vector<float> positions(kCount * 4);
            for (int k = 0; k < kCount; ++k) {
                const float z = 2.0f * (k + 0.5f) / kCount - 1.0f, a = k * 2.39996f;
                const float r = std::sqrt(1.0f - z * z) * SetRadius(n);
                const float p[4] = {r * std::cos(a), r * std::sin(a), z * SetRadius(n), 3.0f};
                const SetColourValue colour = SetColour(n);
                const float c[4] = {colour.r, colour.g, colour.b, 1.0f};
                std::memcpy(&positions[4 * k], p, sizeof p);
                std::memcpy(&colours[4 * k], c, sizeof c);
            }
            setPositions_[n] = FloatTexture(kWidth, kWidth, positions);
            setColours_[n] = FloatTexture(kWidth, kWidth, colours);
        }
        setArray_ = oxu::CopyIntoTextureArray(setPositions_, 8);
        ASSERT_NE(setArray_, 0u);
        setColourArray_ = oxu::CopyIntoTextureArray(setColours_, 8);
        ASSERT_NE(setColourArray_, 0u);
        // The video frame: one colour, stored as blue, green, red bytes.
        std::vector<unsigned char> video(640 * 360 * 3);
        for (size_t i = 0; i < video.size(); i += 3) {
            video[i] = 200;     // blue
            video[i + 1] = 100; // green
            video[i + 2] = 20;  // red
        }
        video_ = ByteTexture(640, 360, video);
    }

    static float SetRadius(int set) { return 1.0f + 0.1f * static_cast<float>(set); }
    struct SetColourValue {
        float r, g, b;
    };
    // Even sets red, odd sets blue.
    static SetColourValue SetColour(int set) {
        return set % 2 == 0 ? SetColourValue{0.8f, 0.1f, 0.1f} : SetColourValue{0.1f, 0.1f, 0.8f};
    }

    void Pass(float ttime, float step, float ttime2) {
        compute_.Bind(ttime, step);
        compute_.SetFloat("ttime2", ttime2);
        compute_.SetTexture(GL_TEXTURE_2D, 16, "OriginalPositionTexture", setPositions_[0]);
        compute_.SetTexture(GL_TEXTURE_2D, 21, "SuperOriginalPositionTexture", setPositions_[0]);
        compute_.SetTexture(GL_TEXTURE_2D, 17, "OriginalColorTexture", setColours_[0]);
        compute_.SetTexture(GL_TEXTURE_2D, 18, "OriginalUVTexture", setColours_[0]);
        for (int k = 1; k < 8; ++k) {
            compute_.SetTexture(GL_TEXTURE_2D, 20 + 2 * k, "OriginalPositionTexture" + std::to_string(k),
                                setPositions_[k]);
            compute_.SetTexture(GL_TEXTURE_2D, 21 + 2 * k, "OriginalColorTexture" + std::to_string(k),
                                setColours_[k]);
        }
        compute_.SetTexture(GL_TEXTURE_2D, 36, "OriginalPositionTextureP0", setPositions_[0]);
        compute_.SetTexture(GL_TEXTURE_2D, 19, "StoneTexture2", video_);
        compute_.SetTexture(GL_TEXTURE_2D_ARRAY, 37, "ParticleSets", setArray_);
        compute_.SetTexture(GL_TEXTURE_2D_ARRAY, 38, "ParticleSetColours", setColourArray_);
        compute_.SetFloat("PosX", 0.0f);
        compute_.SetFloat("PosY", 0.0f);
        compute_.Dispatch();
        glActiveTexture(GL_TEXTURE0);
    }

    // Runs the second program from `from` for `seconds` at a fixed step; the clock is the scene time.
    void RunSecondProgram(float from, float seconds, float step) {
        for (float t = from; t < from + seconds; t += step) Pass(t, step, t);
    }

    std::vector<float> Colours() {
        std::vector<float> texels(kCount * 4);
        glBindTexture(GL_TEXTURE_2D, compute_.imageTexture2);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
        return texels;
    }

    ParticleComputeShader compute_{};
    GLuint setPositions_[8] = {}, setColours_[8] = {}, video_ = 0, setArray_ = 0, setColourArray_ = 0;
};

TEST_F(OtherComputeGL, EveryParticleOfTheGridIsMovedAndMarked) {
    for (const char* path : {"../shaders//Other/ComputeShader1.cpp", "../shaders//Other/ComputeShader2.cpp"}) {
        LoadProgram(path);
        Pass(5.0f, 0.25f, 5.0f);
        const std::vector<float> states = ReadRecords(compute_.storageBuffer2, kCount);
        const std::vector<float> positions = ReadRecords(compute_.storageBuffer0, kCount);
        int unmarked = 0, notFinite = 0;
        for (int k = 0; k < kCount; ++k) {
            if (states[4 * k] != kValidMark || states[4 * k + 2] != 5.0f) ++unmarked;
            for (int c = 0; c < 4; ++c) notFinite += std::isfinite(positions[4 * k + c]) ? 0 : 1;
        }
        EXPECT_EQ(unmarked, 0) << path;
        EXPECT_EQ(notFinite, 0) << path;
    }
    EXPECT_NO_GL_ERROR();
}

TEST_F(OtherComputeGL, StartsFromADefinedStateWhateverTheBuffersHeld) {
    LoadProgram("../shaders//Other/ComputeShader2.cpp");
    const float garbage[] = {NAN, INFINITY, 7531.0f, -3.0e38f};
    for (float value : garbage) {
        FillBuffer(compute_.storageBuffer0, kCount, value);
        FillBuffer(compute_.storageBuffer1, kCount, value);
        FillBuffer(compute_.storageBuffer2, kCount, value);
        Pass(60.0f, 0.25f, 60.0f);
        const std::vector<float> positions = ReadRecords(compute_.storageBuffer0, kCount);
        const std::vector<float> velocities = ReadRecords(compute_.storageBuffer1, kCount);
        int bad = 0;
        for (int k = 0; k < kCount; ++k) {
            const float radius = RecordLength(positions, k);
            // Restarted on the set of the shot at 60 s (set 4), moving slowly.
            const float speed = std::fabs(velocities[4 * k]) + std::fabs(velocities[4 * k + 1]) +
                                std::fabs(velocities[4 * k + 2]);
            if (!(std::fabs(radius - SetRadius(4)) < 0.15f) || !(speed < 5.0f)) ++bad;
        }
        EXPECT_EQ(bad, 0) << "buffers filled with " << value;
    }
}

// Each mesh shot gathers the particles on its own set (the sets differ in radius and colour here): the
// program must pick the set of the shot, not another layer, for the point and for its colour.
TEST_F(OtherComputeGL, ParticlesSettleOnTheSetOfTheirShot) {
    struct Case {
        float from, seconds;
        int set;
    } cases[] = {
        {52.0f, 12.0f, 4},  // from the video floor of 52 s on to the fifth set's shot (54.5 s on)
        {70.0f, 8.0f, 5},   // the sixth set's shot, 67.5 s to 81 s
        {27.0f, 5.0f, 1},   // the second set's shot, up to 34 s
    };
    LoadProgram("../shaders//Other/ComputeShader2.cpp");
    for (const Case& c : cases) {
        RunSecondProgram(c.from, c.seconds, 0.1f);
        const std::vector<float> positions = ReadRecords(compute_.storageBuffer0, kCount);
        const std::vector<float> colours = Colours();
        const bool red = SetColour(c.set).r > SetColour(c.set).b;
        int off = 0, otherColour = 0;
        for (int k = 0; k < kCount; ++k) {
            const float radius = RecordLength(positions, k);
            if (std::fabs(radius - SetRadius(c.set)) > 0.05f) ++off;
            const float r = colours[4 * k], b = colours[4 * k + 2];
            if ((r > b) != red || std::fabs(r - b) < 0.2f) ++otherColour;
        }
        EXPECT_LT(off, kCount / 50) << "at " << c.from + c.seconds << " s, set " << c.set;
        EXPECT_LT(otherColour, kCount / 50) << "at " << c.from + c.seconds << " s, set " << c.set;
    }
}

// The stereo loop runs a second pass at the clock of the first. Across a change of formation (the
// title breaking into the cloud, the second set giving way to the curve floor) the second pass
// finds the formation the first one stored: every record keeps its formation and the clock of its
// last change, so no particle bursts out a second time or starts again.
TEST_F(OtherComputeGL, ASecondEyesPassKeepsEachParticlesFormationAndItsChangeTime) {
    struct Case {
        const char* path;
        // The desktop's passes, then a second pass at `to`: the fixture's program has no Voronoi
        // map, so each particle changes 1.04 s to 1.3 s ahead of its shot, by its own jitter.
        float from, to;
        int before, after;  // the formations either side of the change
    } cases[] = {
        {"../shaders//Other/ComputeShader1.cpp", 4.3f, 6.3f, 0, 1},
        {"../shaders//Other/ComputeShader2.cpp", 36.8f, 38.8f, 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LoadProgram(c.path);
        const int steps = static_cast<int>(std::lround((c.to - c.from) / 0.1f));
        for (int s = 0; s <= steps; ++s) Pass(c.from + 0.1f * s, 0.1f, c.from + 0.1f * s);
        const std::vector<float> first = ReadRecords(compute_.storageBuffer2, kCount);
        Pass(c.from + 0.1f * steps, 0.1f, c.from + 0.1f * steps);
        const std::vector<float> second = ReadRecords(compute_.storageBuffer2, kCount);
        int changed = 0, kept = 0, unchanged = 0;
        for (int k = 0; k < kCount; ++k) {
            const float* a = &first[4 * k];
            const float* b = &second[4 * k];
            changed += a[1] == c.after;
            unchanged += a[1] == c.before;
            kept += a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
        }
        EXPECT_GT(changed, kCount / 10) << "particles that took their new formation by " << c.to << " s";
        EXPECT_GT(unchanged, kCount / 10) << "particles still in the old one";
        EXPECT_EQ(kept, kCount) << "records whose mark, formation, clock and change time stayed";
    }
}

TEST_F(OtherComputeGL, TheVideoWallTakesTheFrameColoursInTheirTrueOrder) {
    LoadProgram("../shaders//Other/ComputeShader2.cpp");
    RunSecondProgram(86.0f, 5.0f, 0.1f);
    const std::vector<float> colours = Colours();
    // The frame's bytes are blue 200, green 100, red 20: the wall must show red < green < blue.
    int wrong = 0;
    for (int k = 0; k < kCount; ++k) {
        const float r = colours[4 * k], g = colours[4 * k + 1], b = colours[4 * k + 2];
        if (!(r < g && g < b && b > 0.5f)) ++wrong;
    }
    EXPECT_LT(wrong, kCount / 50);
}

class OtherPostGL : public GLTest {
protected:
    static constexpr int kSize = 64;

    void SetUp() override {
        GLTest::SetUp();
        post_.Load("../shaders/Other/v_postprocess.cpp", "../shaders/Other/f_postprocessSSAO.cpp");
        ASSERT_EQ(LinkStatus(post_.Program), GL_TRUE);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glGenTextures(1, &target_);
        glBindTexture(GL_TEXTURE_2D, target_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, kSize, kSize);
        std::vector<unsigned char> grey(kSize * kSize * 3, 90), black(kSize * kSize * 3, 0),
            white(kSize * kSize * 3, 255);
        scene_ = ByteTexture(kSize, kSize, grey);
        black_ = ByteTexture(kSize, kSize, black);
        white_ = ByteTexture(kSize, kSize, white);
        std::vector<float> far(kSize * kSize * 4, 1.0f);
        depth_ = FloatTexture(kSize, kSize, far);
    }

    void TearDown() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GLTest::TearDown();
    }

    // Mean brightness (0..255) of the post pass at scene time t with credit 1 white.
    float MeanAt(float t) {
        post_.Bind();
        post_.SetTexture(GL_TEXTURE_2D, 0, "Texture1", scene_);
        post_.SetTexture(GL_TEXTURE_2D, 1, "Texture2", black_);
        post_.SetTexture(GL_TEXTURE_2D, 2, "Texture3", black_);
        post_.SetTexture(GL_TEXTURE_2D, 3, "TextureDepth", depth_);
        post_.SetFloat("ttime", t);
        post_.SetTexture(GL_TEXTURE_2D, 29, "VideoTexture", black_);
        post_.SetTexture(GL_TEXTURE_2D, 30, "Credit1", white_);
        post_.SetTexture(GL_TEXTURE_2D, 31, "Credit2", black_);
        post_.SetFloat("PosX", 0.0f);
        post_.SetFloat("PosY", 0.0f);
        DrawFullscreenQuad();
        glUseProgram(0);
        const std::vector<std::uint8_t> pixels = oxu::test::ReadPixelsRGBA(0, 0, kSize, kSize);
        double sum = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) sum += (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3.0;
        return static_cast<float>(sum / (kSize * kSize));
    }

    TShader post_;
    GLuint framebuffer_ = 0, target_ = 0, scene_ = 0, black_ = 0, white_ = 0, depth_ = 0;
};

TEST_F(OtherPostGL, FadesInShowsTheSceneAndTheCreditAndFadesOut) {
    const float start = MeanAt(0.0f);
    const float scene = MeanAt(30.0f);
    const float credit = MeanAt(16.0f);
    const float end = MeanAt(176.0f);
    EXPECT_LT(start, 1.0f);
    EXPECT_GT(scene, 40.0f);
    EXPECT_GT(credit, scene + 60.0f);
    EXPECT_LT(end, 1.0f);
    EXPECT_NO_GL_ERROR();
}

}  // namespace
