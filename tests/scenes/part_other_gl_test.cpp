// The show scene on the real driver, in process: the warm-up pass at the end of loading leaves the
// state the first frame starts from as loading left it; the particle points in the multisample eye
// target hide what is drawn behind them.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "scenes/Part_Other.h"
#include "scenes/OtherShowClock.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

using oxu::test::GLTest;

constexpr int kGrid = 32;
constexpr int kTarget = 64;

std::vector<float> ReadBuffer(GLuint buffer) {
    GLint bytes = 0;
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glGetBufferParameteriv(GL_SHADER_STORAGE_BUFFER, GL_BUFFER_SIZE, &bytes);
    std::vector<float> values(static_cast<size_t>(bytes) / sizeof(float));
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, bytes, values.data());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    return values;
}

// Distinct values per buffer and record, none of which a pass would write.
void FillBuffer(GLuint buffer, float base) {
    std::vector<float> values(static_cast<size_t>(kGrid) * kGrid * 4);
    for (size_t i = 0; i < values.size(); ++i) values[i] = base + 0.25f * static_cast<float>(i);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(values.size() * sizeof(float)),
                    values.data());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
}

void FillImage(GLuint texture, float base) {
    std::vector<float> texels(static_cast<size_t>(kGrid) * kGrid * 4);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = base - 0.5f * static_cast<float>(i);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kGrid, kGrid, GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Everything of the scene and the engine the first frame starts from.
struct Snapshot {
    std::vector<std::vector<float>> records;  // both programs' buffers, then their images
    std::vector<std::uint8_t> video;
    bool leftButton;
    float time, deltaTime;
    std::vector<float> matrices;
};

class PartOtherGL : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        renderer_.renderWidth = renderer_.renderHeight = kTarget;
        for (int slot : {0, 1, VREngine2::kLargeSlot})
            ASSERT_TRUE(renderer_.CreateTarget(kTarget, kTarget, renderer_.targets[slot]));
        engine_.Renderer = &renderer_;
        scene_ = std::make_unique<Part_Other>();
        Part_Other& scene = *scene_;
        scene.engine = &engine_;
        scene.Compute1.SetSize(kGrid, kGrid);
        scene.Compute2.SetSize(kGrid, kGrid);
        scene.LoadShaders();
        for (int k = 0; k < Part_Other::kUsedSources; ++k) {
            TextureObject& source = scene.Sources[k];
            source.Allocate(kGrid, kGrid);
            for (int i = 0; i < kGrid * kGrid * 4; ++i) {
                source.positions[i] = 0.01f * static_cast<float>(i % 97) - 0.5f;
                source.colors[i] = 0.5f;
            }
            source.Upload();
        }
        // A video frame already on screen: a ramp of bytes.
        std::vector<std::uint8_t> pixels(Part_Other::kVideoWidth * Part_Other::kVideoHeight * 3);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
        glGenTextures(1, &scene.VideoTextureId);
        glBindTexture(GL_TEXTURE_2D, scene.VideoTextureId);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, Part_Other::kVideoWidth, Part_Other::kVideoHeight, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);

        float base = 100.0f;
        for (ParticleComputeShader* compute : {&scene.Compute1, &scene.Compute2}) {
            for (GLuint buffer : {compute->storageBuffer0, compute->storageBuffer1, compute->storageBuffer2})
                FillBuffer(buffer, base += 1000.0f);
            for (GLuint image : {compute->imageTexture0, compute->imageTexture1, compute->imageTexture2})
                FillImage(image, base += 1000.0f);
        }
        for (int i = 0; i < 16; ++i) {
            engine_.MVP[i] = engine_.Projection[i] = engine_.View[i] = engine_.EyeView[i] = i % 5 == 0 ? 1.0f : 0.0f;
        }
        engine_.LeftButton = true;
        scene.time = 3.5f;
        scene.deltaTime = 0.125f;
    }

    Snapshot Take() {
        Snapshot s;
        Part_Other& scene = *scene_;
        for (ParticleComputeShader* compute : {&scene.Compute1, &scene.Compute2}) {
            for (GLuint buffer : {compute->storageBuffer0, compute->storageBuffer1, compute->storageBuffer2})
                s.records.push_back(ReadBuffer(buffer));
            for (GLuint image : {compute->imageTexture0, compute->imageTexture1, compute->imageTexture2})
                s.records.push_back(oxu::test::ReadTextureRGBAFloat(image));
        }
        s.video = oxu::test::ReadTextureRGBA(scene.VideoTextureId);
        s.leftButton = engine_.LeftButton;
        s.time = scene.time;
        s.deltaTime = scene.deltaTime;
        for (const float* m : {engine_.MVP, engine_.Projection, engine_.View, engine_.EyeView})
            s.matrices.insert(s.matrices.end(), m, m + 16);
        return s;
    }

    VREngine2 renderer_;
    Data_Interface engine_;
    std::unique_ptr<Part_Other> scene_;
};

TEST_F(PartOtherGL, WarmUpLeavesTheFirstFramesStateAsLoadingLeftIt) {
    const Snapshot before = Take();
    const GLuint buffer0 = scene_->Compute1.storageBuffer0, image2 = scene_->Compute2.imageTexture2;
    scene_->WarmUp();
    // The light matrix helper pops a matrix stack it did not push, in every frame as here; that error
    // is the frame's own, not the warm-up's.
    oxu::test::TakeGLErrors();
    const Snapshot after = Take();

    ASSERT_EQ(after.records.size(), before.records.size());
    const char* names[] = {"buffer 0", "buffer 1", "buffer 2", "image 0", "image 1", "image 2"};
    for (size_t i = 0; i < before.records.size(); ++i) {
        ASSERT_FALSE(before.records[i].empty());
        EXPECT_TRUE(after.records[i] == before.records[i])
            << "compute program " << i / 6 + 1 << ", " << names[i % 6] << " changed";
    }
    EXPECT_TRUE(after.video == before.video) << "the video texture changed";
    EXPECT_TRUE(after.leftButton);
    EXPECT_EQ(after.time, before.time);
    EXPECT_EQ(after.deltaTime, before.deltaTime);
    EXPECT_EQ(after.matrices, before.matrices);
    // The scene draws from the same objects as before.
    EXPECT_EQ(scene_->Compute1.storageBuffer0, buffer0);
    EXPECT_EQ(scene_->Compute2.imageTexture2, image2);
    EXPECT_EQ(scene_->Compute1.width, kGrid);
    EXPECT_EQ(scene_->Compute2.height, kGrid);
}

// The show's points in its 4-sample eye target, then an opaque quad behind them: the resolved picture
// shows the points' colour where they stand, not the quad's.
TEST_F(PartOtherGL, ParticlesInTheEyeTargetHideWhatIsDrawnBehindThemAfterwards) {
    Part_Other& scene = *scene_;
    // Every particle of the first program (drawn before 20 s) at the centre of the picture, green.
    std::vector<float> records(static_cast<size_t>(kGrid) * kGrid * 4, 0.0f);
    std::vector<float> colours(records.size(), 0.0f);
    for (size_t k = 0; k < records.size(); k += 4) {
        records[k + 3] = 1.0f;
        colours[k + 1] = 1.0f;
    }
    glBindBuffer(GL_ARRAY_BUFFER, scene.Compute1.storageBuffer0);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(records.size() * sizeof(float)), records.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, scene.Compute1.imageTexture2);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kGrid, kGrid, GL_RGBA, GL_FLOAT, colours.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    engine_.Width = 1280.0f;  // the points about 3 pixels wide
    scene.renderer = &renderer_;

    renderer_.BeginEyeTarget(0);
    scene.DrawParticles(&engine_, false);  // at window depth 0.5
    oxu::test::DrawRedQuad(0.5f);  // at window depth 0.75
    renderer_.ResolveEyeTarget(0);
    oxu::test::TakeGLErrors();  // the light matrix's unbalanced pop, as in every frame

    const std::vector<std::uint8_t> picture = oxu::test::ReadTextureRGBA(renderer_.targets[0].framebuffer.ColorTextures[0]);
    for (int y = kTarget / 2 - 1; y < kTarget / 2 + 1; ++y)
        for (int x = kTarget / 2 - 1; x < kTarget / 2 + 1; ++x) {
            const std::uint8_t* pixel = &picture[4 * (y * kTarget + x)];
            EXPECT_EQ(pixel[0], 0) << "the quad shows through at " << x << ", " << y;
            EXPECT_GT(pixel[1], 128) << "at " << x << ", " << y;
        }
    EXPECT_EQ(picture[0], 255) << "the quad fills the picture away from the points";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The show's files read from a tree of the test's own ("../other/", its video frames in
// "../other/video2/"), the working folder its bin/ for the test's length.
class PartOtherFiles : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        std::filesystem::create_directories(tree_.Path() / "bin");
        std::filesystem::create_directories(tree_.Path() / "other" / "video2");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(tree_.Path() / "bin");
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        GLTest::TearDown();
    }
    std::filesystem::path Other(const char* name) const { return tree_.Path() / "other" / name; }
    std::filesystem::path Frame(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "video%05d.jpg", n);
        return tree_.Path() / "other" / "video2" / name;
    }
    // What `uploads` uploads of frame n print on both streams, and how many of them took a picture.
    std::pair<std::string, int> Upload(Part_Other& scene, int n, int uploads) {
        int uploaded = 0;
        oxu::test::StdoutCapture errors(false, oxu::test::StdoutCapture::Stream::Error);
        oxu::test::StdoutCapture out;
        for (int k = 0; k < uploads; ++k) uploaded += scene.UploadVideoFrame(n);
        std::string printed = out.Stop();
        printed += errors.Stop();
        return {printed, uploaded};
    }

    oxu::test::TempDir tree_;
    std::filesystem::path previous_;
};

// A video frame cut short that still decodes, read every frame as the show plays it: the picture goes
// to the video texture each time, and the console names the file once over all the frames.
TEST_F(PartOtherFiles, ACutFrameReadEveryFrameIsNamedOnce) {
    cv::Mat frame(360, 640, CV_8UC3);
    cv::randu(frame, 0, 256);
    std::vector<uchar> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", frame, jpeg));
    std::ofstream(Frame(7).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size() * 2 / 3));

    Part_Other scene;
    glGenTextures(1, &scene.VideoTextureId);
    glBindTexture(GL_TEXTURE_2D, scene.VideoTextureId);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGB8, 640, 360);
    const auto [printed, uploaded] = Upload(scene, 7, 300);
    EXPECT_EQ(uploaded, 300);
    EXPECT_EQ(printed, "Image: " + oxu::OtherVideoFramePath(7) +
                           ": its JPEG data ends before the end marker (the file is cut short)\n");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A frame that gives no picture is named once, with why, and the previous frame stays.
TEST_F(PartOtherFiles, AFrameWithNoPictureIsNamedOnceWithWhy) {
    std::ofstream(Frame(9).string(), std::ios::binary) << "not a picture";
    Part_Other scene;
    const struct {
        int frame;
        std::string why;
    } cases[] = {
        {8, "cannot be read: cannot be opened (No such file or directory); the previous frame stays\n"},
        {9, "cannot be read: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        const auto [printed, uploaded] = Upload(scene, c.frame, 3);
        EXPECT_EQ(uploaded, 0);
        const std::string line = "Part_Other: video frame \"" + oxu::OtherVideoFramePath(c.frame) + "\" " + c.why;
        EXPECT_EQ(printed.rfind(line, 0), 0u) << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    }
}

// The marble and the credits as the show loads them: one that is missing or is no picture is named
// once, by the image reader, with why, and its texture stays unmade; a picture that reads is made
// with its wrap.
TEST_F(PartOtherFiles, APictureThatCannotBeReadIsNamedOnceWithWhy) {
    std::ofstream(Other("credit2.jpg")) << "not a picture";
    cv::Mat picture(8, 16, CV_8UC3, cv::Scalar(10, 20, 30));
    ASSERT_TRUE(cv::imwrite(Other("credit1.jpg").string(), picture));
    Part_Other scene;
    oxu::test::StdoutCapture errors(false, oxu::test::StdoutCapture::Stream::Error);
    oxu::test::StdoutCapture out;
    scene.LoadImages();
    std::string printed = out.Stop();
    printed += errors.Stop();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2) << printed;
    for (const char* name : {"marble.jpg", "credit2.jpg"}) {
        const std::string file = std::string("..//other//") + name;
        EXPECT_EQ(printed.find(file), printed.rfind(file)) << name << " named twice\n" << printed;
        EXPECT_NE(printed.find("\"" + file + "\": "), std::string::npos) << printed;
    }
    EXPECT_NE(printed.find("marble.jpg\": cannot be opened (No such file or directory)"), std::string::npos) << printed;
    EXPECT_EQ(scene.MarbleTexture.Id, 0u);
    EXPECT_EQ(scene.Credit2Texture.Id, 0u);
    ASSERT_NE(scene.Credit1Texture.Id, 0u);
    EXPECT_EQ(scene.Credit1Texture.Width, 16);
    GLint wrap = 0;
    glBindTexture(GL_TEXTURE_2D, scene.Credit1Texture.Id);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
