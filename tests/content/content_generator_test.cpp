/*
 * Runs the whole content generator at its tiny settings and checks both what it writes and when it
 * writes. The layout tests read sizes, headers, pictures and decoded audio back from the files.
 * The rest follow the stamp file, which together with the presence of the outputs decides whether
 * IsUpToDate holds and what Run makes again. Those tests depend on order: a first Run sets the
 * state, a file or the stamp is then altered, and file times show what the next Run rewrote.
 */
#include "content/ContentGenerator.h"

#include <mpg123.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <opencv2/imgcodecs.hpp>

#include "content/CameraWobble.h"
#include "tests/content/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using content::ContentGenerator;
using content::ContentOptions;

class ContentGeneratorTest : public TempFolderTest {
protected:
    // Each name gets its own root inside the test's folder, so one test can hold several
    // independent outputs.
    ContentOptions Tiny(const std::string& name) {
        ContentOptions options = ContentOptions::Tiny(Path(name));
        return options;
    }
};

// Copies the bytes out, as the offset need not be aligned for T. Nothing checks the range: offset
// + sizeof(T) must not pass the end of the buffer.
template <typename T>
T At(const std::vector<char>& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Decodes a whole MP3 file; returns false when mpg123 cannot read it.
bool DecodeMp3(const std::string& path, long& rate, int& channels, size_t& frames) {
    mpg123_init();
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return false;
    bool ok = mpg123_open(handle, path.c_str()) == MPG123_OK;
    int encoding = 0;
    ok = ok && mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK;
    size_t bytes = 0;
    std::vector<unsigned char> buffer(1 << 16);
    frames = 0;
    while (ok) {
        size_t done = 0;
        int result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
        // Added before the result is examined, because the call that reports the end may still
        // deliver bytes.
        bytes += done;
        if (result == MPG123_DONE) break;
        if (result != MPG123_OK) ok = false;
    }
    // A frame here is one sample for every channel. With 16-bit stereo it takes 2 x 2 = 4 bytes,
    // so 264600 bytes make 66150 frames.
    if (ok) frames = bytes / (static_cast<size_t>(channels) * mpg123_encsize(encoding));
    mpg123_close(handle);
    mpg123_delete(handle);
    return ok;
}

TEST_F(ContentGeneratorTest, WritesEveryAssetWithItsLayout) {
    ContentOptions options = Tiny("root");
    ContentGenerator generator(options);
    ASSERT_TRUE(generator.Run());
    for (const std::string& file : generator.OutputFiles()) EXPECT_TRUE(fs::exists(file)) << file;
    const std::string other = options.root + "/other/", fresh = options.root + "/newresources/";

    EXPECT_EQ(fs::file_size(fresh + "velocity.dat"), 4u * 8 * 4 * 3 * 4);
    std::vector<char> voronoi = ReadAll(fresh + "voronoimap.bin");
    // Two 32-bit sizes, then 4 bytes for each of 24 x 24 cells: 8 + 2304 = 2312 bytes. Asserted
    // first, so the header reads below stay inside the buffer.
    ASSERT_EQ(voronoi.size(), 8u + 24 * 24 * 4);
    EXPECT_EQ(At<int32_t>(voronoi, 0), 24);
    EXPECT_EQ(At<int32_t>(voronoi, 4), 24);
    for (const char* sav : {"other/try1.sav", "newresources/try1.sav"})
        EXPECT_EQ(fs::file_size(options.root + "/" + sav), 90u * content::kCameraRecordBytes) << sav;

    for (int f = 0; f < 3; ++f) {
        cv::Mat frame = cv::imread(other + "video2/video0000" + std::to_string(f) + ".jpg", cv::IMREAD_COLOR);
        ASSERT_FALSE(frame.empty()) << f;
        EXPECT_EQ(frame.cols, 64);
        EXPECT_EQ(frame.rows, 36);
    }
    // Frames 0 to 2 exist and number 3 must not, which pins the count at exactly three.
    EXPECT_FALSE(fs::exists(other + "video2/video00003.jpg"));
    // An unreadable picture comes back as an empty matrix, which has one channel, so the channel
    // count also catches a failed decode.
    for (const std::string& image : {other + "credit1.jpg", other + "credit2.jpg", other + "1.jpg", other + "marble.jpg", fresh + "theloader.jpg",
                                    content::BakerPreviewPath(options.root)})
        EXPECT_EQ(cv::imread(image, cv::IMREAD_COLOR).channels(), 3) << image;

    // The track lasts 1.5 s, 66150 frames at 44100 Hz; the tolerance of 1152 is the length of one
    // MP3 frame.
    long rate = 0;
    int channels = 0;
    size_t frames = 0;
    ASSERT_TRUE(DecodeMp3(other + "Velmora.mp3", rate, channels, frames));
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    // The information frame lets the decoder drop the encoder's delay and padding.
    EXPECT_NEAR(static_cast<double>(frames), 1.5 * 44100, 1152.0);
}

// The prototype scenes' spellings under resources/ read the show's fields, and the scenes' Voronoi
// name and the map tool's are one file: a map the tool writes is the map the scenes read.
TEST_F(ContentGeneratorTest, ResourcesFieldsAreTheShowsFieldsAndOneVoronoiFile) {
    ContentOptions options = Tiny("root");
    ASSERT_TRUE(ContentGenerator(options).Run());
    const std::string resources = options.root + "/resources/", fresh = options.root + "/newresources/";
    EXPECT_EQ(ReadAll(resources + "velocity.dat"), ReadAll(fresh + "velocity.dat"));
    EXPECT_EQ(ReadAll(resources + "voronoimap.bin"), ReadAll(fresh + "voronoimap.bin"));
    // True only when both names resolve to the same file on disk; equal contents would not be
    // enough.
    EXPECT_TRUE(fs::equivalent(resources + "voronoimap.bin", resources + "VoronoiMap.bin"));
    EXPECT_FALSE(fs::equivalent(resources + "VoronoiMap.bin", fresh + "voronoimap.bin")) << "the tool must not overwrite the show's map";

    // The temporary stream closes at the end of this statement, so the text is on file before the
    // next read.
    std::ofstream(resources + "VoronoiMap.bin", std::ios::binary | std::ios::trunc) << "new map";
    EXPECT_EQ(ReadAll(resources + "voronoimap.bin"), std::vector<char>({'n', 'e', 'w', ' ', 'm', 'a', 'p'}));
    EXPECT_NE(ReadAll(fresh + "voronoimap.bin").size(), 7u);
}

TEST_F(ContentGeneratorTest, TwoRunsWriteIdenticalBytes) {
    ContentOptions a = Tiny("a"), b = Tiny("b");
    // One run keeps the default thread count and the other uses a single thread, so the bytes must
    // not depend on how the work is divided.
    b.threads = 1;
    ASSERT_TRUE(ContentGenerator(a).Run());
    ASSERT_TRUE(ContentGenerator(b).Run());
    std::vector<std::string> filesA = ContentGenerator(a).OutputFiles(), filesB = ContentGenerator(b).OutputFiles();
    ASSERT_EQ(filesA.size(), filesB.size());
    for (size_t i = 0; i < filesA.size(); ++i) EXPECT_EQ(ReadAll(filesA[i]), ReadAll(filesB[i])) << filesA[i];
}

TEST_F(ContentGeneratorTest, SkipsWhenUpToDateAndRemakesOnlyWhatIsMissing) {
    ContentOptions options = Tiny("root");
    ASSERT_TRUE(ContentGenerator(options).Run());
    ContentGenerator again(options);
    EXPECT_TRUE(again.IsUpToDate());
    const std::string mesh = options.root + "/other/obj3.objb", music = options.root + "/other/Velmora.mp3";
    const auto meshTime = fs::last_write_time(mesh);
    const auto musicTime = fs::last_write_time(music);
    // Lets the clock move on, so that a file written again would carry a later time and an
    // unchanged time means it was left alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(again.Run());
    EXPECT_EQ(fs::last_write_time(mesh), meshTime);

    // A missing file makes its asset again, and only that one; a stale quantized copy of a remade mesh
    // is removed with it.
    fs::remove(mesh);
    // The name becomes obj3.objbcomp, beside the mesh it belongs to.
    std::ofstream(mesh + "comp") << "stale";
    EXPECT_FALSE(again.IsUpToDate());
    ASSERT_TRUE(again.Run());
    EXPECT_TRUE(fs::exists(mesh));
    EXPECT_FALSE(fs::exists(mesh + "comp"));
    EXPECT_EQ(fs::last_write_time(music), musicTime);
    EXPECT_TRUE(again.IsUpToDate());
}

TEST_F(ContentGeneratorTest, ChangedOptionsOrVersionRegenerateEverything) {
    ContentOptions options = Tiny("root");
    ASSERT_TRUE(ContentGenerator(options).Run());
    ContentOptions longer = options;
    longer.audioSeconds = 1.0;
    // Only asks and writes nothing, so the files made with the first options stay in place for the
    // second half.
    EXPECT_FALSE(ContentGenerator(longer).IsUpToDate());

    const std::string mesh = options.root + "/other/obj1.objb";
    const auto before = fs::last_write_time(mesh);
    // The fingerprint is the right one and only the version line differs, so the version alone
    // must make the content out of date.
    std::ofstream(options.root + "/other/content.stamp", std::ios::trunc) << "oxu_content 0\n" << options.Fingerprint() << "\n";
    ContentGenerator generator(options);
    EXPECT_FALSE(generator.IsUpToDate());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(generator.Run());
    EXPECT_NE(fs::last_write_time(mesh), before);
    EXPECT_TRUE(generator.IsUpToDate());
}

TEST_F(ContentGeneratorTest, FailureLeavesNoStampSoTheNextRunRetries) {
    ContentOptions options = Tiny("root");
    fs::create_directories(options.root + "/other");
    // A folder where the music file should go makes its write fail.
    fs::create_directories(options.root + "/other/Velmora.mp3");
    // The entry inside keeps the folder from being empty, so a plain remove cannot clear it out of
    // the way.
    fs::create_directories(options.root + "/other/Velmora.mp3/keep");
    ContentGenerator generator(options);
    EXPECT_FALSE(generator.Run());
    // With no stamp, the files that were written before the failure cannot pass for a finished
    // set.
    EXPECT_FALSE(fs::exists(generator.StampPath()));
    EXPECT_FALSE(generator.IsUpToDate());
}

}  // namespace
