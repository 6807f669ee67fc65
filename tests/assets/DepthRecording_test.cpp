/*
 * Checks the recording format from single pixels to files on disk: depth and infrared share one
 * 8-bit three-channel frame, a two-component flow fills another, and both go through TIFF files
 * and come back byte for byte. The failure tests cover mismatched inputs, damaged files, paths
 * that cannot be written and a writer killed midway. Those that expect a message capture standard
 * error around the call, then require an empty or false result and a single line naming the file.
 * Several damaged inputs are made by patching or spelling out TIFF header bytes by hand.
 */
#include "assets/DepthRecording.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdarg>
#include <limits>
#include <set>

#include <opencv2/imgcodecs.hpp>
#include <tiffio.h>

#include "tests/assets/AssetTestFiles.h"
#include "tests/support/TiffFile.h"

namespace {

using oxu::test::TempFolder;

// A small scene: depth rising across the frame with a hole of zeros, infrared from the position,
// and a keep mask that drops the left quarter.
struct SmallScene {
  // cv::Mat takes rows before columns, so this scene is 32 wide and 24 high; cv::Size, used for
  // the expected sizes further down, takes the width first.
  cv::Mat depth = cv::Mat(24, 32, CV_16UC1);
  cv::Mat infrared = cv::Mat(24, 32, CV_8UC1);
  cv::Mat keep = cv::Mat(24, 32, CV_8UC1);
  SmallScene() {
    for (int y = 0; y < depth.rows; ++y) {
      for (int x = 0; x < depth.cols; ++x) {
        const bool hole = x > 20 && y > 15;
        // The largest value, at x = 31 and y = 15 or below the hole's columns, stays under 65536:
        // even 400 + 2011 * 31 + 37 * 23 is 63592, so the cast does not wrap. A step of 2011 per
        // column changes both bytes of the depth, so swapped or lost bytes show up.
        depth.at<uint16_t>(y, x) = hole ? 0 : static_cast<uint16_t>(400 + 2011 * x + 37 * y);
        // This one does wrap: x = 31, y = 23 gives 470, stored as 214. Only a spread of values is
        // wanted here.
        infrared.at<uint8_t>(y, x) = static_cast<uint8_t>(x * 7 + y * 11);
        // Kept pixels hold 254, not 255, so a packer that compared the mask with 255 would drop
        // them and fail the round trip.
        keep.at<uint8_t>(y, x) = x < 8 ? 0 : 254;
      }
    }
  }
  // States the rule the packed frame is held to: a pixel survives only with a non-zero mask and a
  // non-zero depth. A pixel failing either test must read back as zero in depth and in infrared.
  bool Kept(int x, int y) const { return keep.at<uint8_t>(y, x) != 0 && depth.at<uint16_t>(y, x) != 0; }
};

// Encodes in memory, so a test can cut or patch the bytes before they reach a file or the decoder.
// The extension alone picks the codec, which is how a PNG gets under a .tiff name below.
std::vector<uint8_t> Encode(const cv::Mat& image, const std::string& extension = ".tiff") {
  std::vector<uint8_t> bytes;
  cv::imencode(extension, image, bytes);
  return bytes;
}

TEST(DepthRecordingTest, DepthPixelsPackLowByteHighByteAndMaskedInfrared) {
  struct Case {
    uint16_t depth;
    uint8_t infrared;
    int index;
    cv::Vec3b expected;
  };
  // Depth 1000 is 3 * 256 + 232, hence the bytes 232 and 3. The third byte is the infrared XORed
  // with the mask byte of the pixel's index, so an infrared of 0 leaves the mask byte itself.
  const Case cases[] = {
      {1000, 0, 0, {232, 3, oxu::PositionMaskByte(0)}},
      {1000, 200, 4321, {232, 3, static_cast<uint8_t>(200 ^ oxu::PositionMaskByte(4321))}},
      {65535, 255, 511, {255, 255, static_cast<uint8_t>(255 ^ oxu::PositionMaskByte(511))}},
      {1, 17, 9, {1, 0, static_cast<uint8_t>(17 ^ oxu::PositionMaskByte(9))}},
      // Depth 0 is background: its infrared is dropped.
      {0, 90, 77, {0, 0, oxu::PositionMaskByte(77)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(oxu::PackDepthPixel(c.depth, c.infrared, c.index), c.expected);
  }
}

TEST(DepthRecordingTest, PositionMaskComesOffExactlyAndDependsOnTheIndex) {
  std::set<uint8_t> maskBytes;
  // Covers each index of a full frame, since the mask depends on the index. The ASSERT ends the
  // test at the first mismatch instead of printing one for each pixel.
  for (int i = 0; i < oxu::kRecordingFrameWidth * oxu::kRecordingFrameHeight; ++i) {
    maskBytes.insert(oxu::PositionMaskByte(i));
    for (int value : {0, 1, 127, 128, 255}) {
      const auto infrared = static_cast<uint8_t>(value);
      ASSERT_EQ(oxu::RemovePositionMask(oxu::ApplyPositionMask(infrared, i), i), infrared) << i;
    }
  }
  // A mask that ignored the index would still pass the round trip above; requiring more than 200
  // of the 256 possible bytes rules that out.
  EXPECT_GT(maskBytes.size(), 200u);
}

TEST(DepthRecordingTest, VelocityBytesAreTwiceTheFlowAbout128Saturated) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The byte is 128 + 2 * flow, cut to a whole number and held to 0..255. A flow of 10 gives 148;
  // -0.25 gives 127.5, stored as 127, so the fraction is dropped rather than rounded; 64 would
  // give 256 and stays at 255. NaN has no order to clamp by and must come out as 128, the byte of
  // no motion.
  const std::pair<float, int> cases[] = {
      {0.0f, 128},   {0.5f, 129},    {-0.25f, 127}, {10.0f, 148},  {63.0f, 254}, {63.5f, 255},
      {64.0f, 255},  {1e9f, 255},    {-63.5f, 1},   {-63.9f, 0},   {-64.0f, 0},  {-1e9f, 0},
      {nan, 128},    {std::numeric_limits<float>::infinity(), 255},
  };
  for (const auto& [flow, expected] : cases) {
    SCOPED_TRACE(flow);
    EXPECT_EQ(oxu::PackVelocityComponent(flow), expected);
  }
  // Unpacking divides the distance from 128 by 128, giving -1 up to just under 1. It does not undo
  // the factor of two above: byte 255 comes back as 127/128, not as a flow of 63.5.
  EXPECT_FLOAT_EQ(oxu::UnpackVelocityComponent(128), 0.0f);
  EXPECT_FLOAT_EQ(oxu::UnpackVelocityComponent(0), -1.0f);
  EXPECT_FLOAT_EQ(oxu::UnpackVelocityComponent(255), 127.0f / 128.0f);
}

TEST(DepthRecordingTest, DepthFrameRoundTripsThroughItsFile) {
  TempFolder folder;
  const SmallScene scene;
  const cv::Mat frame = oxu::PackDepthFrame(scene.depth, scene.infrared, scene.keep);
  ASSERT_EQ(frame.type(), CV_8UC3);
  // The path helpers append the file name directly to the root, so the slash has to be part of the
  // root.
  const std::string path = oxu::DepthFramePath(folder.Path().string() + "/", 0);
  ASSERT_TRUE(oxu::WriteRecordingFrame(path, frame));

  const cv::Mat loaded = oxu::LoadRecordingFrame(path, scene.depth.size());
  ASSERT_FALSE(loaded.empty());
  // Readers that load in colour mode get the same bytes.
  const cv::Mat colour = cv::imread(path, cv::IMREAD_COLOR);
  // The size is asserted first because cv::norm needs two images of equal size. An infinity norm
  // of 0 then means that no byte differs.
  ASSERT_EQ(colour.size(), loaded.size());
  EXPECT_EQ(cv::norm(colour, loaded, cv::NORM_INF), 0.0);

  for (int y = 0; y < scene.depth.rows; ++y) {
    for (int x = 0; x < scene.depth.cols; ++x) {
      const int i = y * scene.depth.cols + x;
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      const bool kept = scene.Kept(x, y);
      EXPECT_EQ(oxu::FrameDepth(loaded, i), kept ? scene.depth.at<uint16_t>(y, x) : 0);
      EXPECT_EQ(oxu::FrameInfrared(loaded, i), kept ? scene.infrared.at<uint8_t>(y, x) : 0);
    }
  }
}

TEST(DepthRecordingTest, WithoutAKeepMaskEveryNonZeroDepthIsKept) {
  const SmallScene scene;
  const cv::Mat frame = oxu::PackDepthFrame(scene.depth, scene.infrared);
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(oxu::FrameDepth(frame, 0), scene.depth.at<uint16_t>(0, 0));
  EXPECT_EQ(oxu::FrameInfrared(frame, 0), scene.infrared.at<uint8_t>(0, 0));
  // Pixel (25, 20) lies in the hole, where x > 20 and y > 15. Pixel 0, checked above, lies in the
  // quarter that the keep mask would drop, so its depth of 400 shows that leaving out the mask
  // keeps it.
  const int hole = 20 * scene.depth.cols + 25;
  EXPECT_EQ(oxu::FrameDepth(frame, hole), 0);
  EXPECT_EQ(oxu::FrameInfrared(frame, hole), 0);
}

TEST(DepthRecordingTest, VelocityFrameRoundTripsThroughItsFile) {
  TempFolder folder;
  cv::Mat flow(10, 12, CV_32FC2);
  for (int y = 0; y < flow.rows; ++y) {
    // Horizontal flow runs from -30 to 41.5 and vertical flow from 40 down to -32, inside the
    // range that does not saturate. Both are multiples of one half, so doubling them gives whole
    // numbers: the pixel at (0, 0) becomes 68 and 208.
    for (int x = 0; x < flow.cols; ++x) flow.at<cv::Vec2f>(y, x) = cv::Vec2f(x * 6.5f - 30.0f, y * -8.0f + 40.0f);
  }
  const cv::Mat frame = oxu::PackVelocityFrame(flow);
  const std::string path = oxu::VelocityFramePath(folder.Path().string() + "/", 3);
  ASSERT_TRUE(oxu::WriteRecordingFrame(path, frame));
  const cv::Mat loaded = oxu::LoadRecordingFrame(path);
  ASSERT_EQ(loaded.size(), flow.size());
  for (int y = 0; y < flow.rows; ++y) {
    for (int x = 0; x < flow.cols; ++x) {
      const cv::Vec2f f = flow.at<cv::Vec2f>(y, x);
      const cv::Vec3b v = loaded.at<cv::Vec3b>(y, x);
      // The third channel of a velocity frame is plain 0; unlike in a depth frame, no position
      // mask goes into it.
      EXPECT_EQ(v, cv::Vec3b(oxu::PackVelocityComponent(f[0]), oxu::PackVelocityComponent(f[1]), 0)) << x << ", " << y;
    }
  }
}

TEST(DepthRecordingTest, PackersRefuseInputsThatDoNotMatch) {
  const SmallScene scene;
  // An 8 x 8 image of the right type isolates the size check, first as infrared and then as keep
  // mask. The last two calls isolate the type check: depth must be 16-bit and flow must have two
  // channels.
  const cv::Mat smaller(8, 8, CV_8UC1, cv::Scalar(0));
  EXPECT_TRUE(oxu::PackDepthFrame(scene.depth, smaller).empty());
  EXPECT_TRUE(oxu::PackDepthFrame(scene.depth, scene.infrared, smaller).empty());
  EXPECT_TRUE(oxu::PackDepthFrame(cv::Mat(24, 32, CV_32FC1), scene.infrared).empty());
  EXPECT_TRUE(oxu::PackVelocityFrame(cv::Mat(4, 4, CV_32FC1)).empty());
}

TEST(DepthRecordingTest, BadFilesGiveAnEmptyFrameAndOneLineNamingTheFile) {
  TempFolder folder;
  const std::vector<uint8_t> good = Encode(cv::Mat(6, 8, CV_8UC3, cv::Scalar(1, 2, 3)));
  // A whole file whose one strip (tag 273 of its little-endian directory) lies past the end.
  std::vector<uint8_t> strayStrip = good;
  // Bytes 4 to 7 of a little-endian TIFF hold the offset of its directory. That starts with a
  // two-byte entry count, followed by entries of 12 bytes each: tag, type, count and, in the last
  // four bytes, the value.
  const size_t directory = good[4] | good[5] << 8 | good[6] << 16 | static_cast<size_t>(good[7]) << 24;
  for (size_t e = 0; e < static_cast<size_t>(good[directory] | good[directory + 1] << 8); ++e) {
    uint8_t* entry = &strayStrip[directory + 2 + 12 * e];
    // Tag 273 is 0x0111, stored as 0x11, 1. Byte 11 is the top byte of the strip offset, so 0x40
    // moves the strip to about 1 GiB while the header stays readable. The failure then comes from
    // decoding, not from recognising the file.
    if (entry[0] == 0x11 && entry[1] == 1) entry[11] = 0x40;
  }
  // A header claiming a 100000 x 100000 image, and nothing after it.
  std::vector<uint8_t> huge = {'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0};
  for (uint16_t tag : {256, 257}) {
    // Each entry is a LONG with count 1, and 0xA0, 0x86, 0x01, 0 is 100000 in little-endian order.
    // The size has to be refused from the header, before memory for such an image is asked for.
    const uint8_t entry[12] = {static_cast<uint8_t>(tag & 0xFF), static_cast<uint8_t>(tag >> 8), 4, 0, 1, 0, 0, 0, 0xA0, 0x86, 0x01, 0};
    huge.insert(huge.end(), entry, entry + 12);
  }
  huge.insert(huge.end(), {0, 0, 0, 0});
  // Strips of two rows, the second a broken LZW stream: a picture decoded in part.
  const std::string broken = oxu::test::WithDamagedTiffChunk(
      oxu::test::TiffFileBytes(cv::Mat(6, 8, CV_8UC3, cv::Scalar(1, 2, 3)), {0, 2, ORIENTATION_TOPLEFT, COMPRESSION_LZW}), 1,
      oxu::test::TiffDamage::Garbage);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;  // empty: no file
    cv::Size expected;
    const char* what;
  };
  // Each row fails at a different stage: opening, recognising the format, decoding, pixel layout,
  // expected size and size limits. The damaged picture has 6 rows in strips of 2, hence 3 strips
  // with one broken. Where the expected size is empty, no particular size is demanded.
  const Case cases[] = {
      {"missing.tiff", {}, {}, "cannot be opened (No such file or directory)"},
      {"png.tiff", Encode(cv::Mat(6, 8, CV_8UC3, cv::Scalar(0)), ".png"), {}, "not a TIFF image"},
      {"short.tiff", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), {}, "not a TIFF image"},
      {"header.tiff", std::vector<uint8_t>(good.begin(), good.begin() + 6), {}, "not a TIFF image"},
      {"stray.tiff", strayStrip, {}, "cannot be decoded"},
      {"broken.tiff", std::vector<uint8_t>(broken.begin(), broken.end()), {},
       "its TIFF data is damaged in 1 of 3 strips ("},
      {"grey.tiff", Encode(cv::Mat(6, 8, CV_8UC1, cv::Scalar(9))), {}, "1 channel(s) of 8 bits"},
      {"sixteen.tiff", Encode(cv::Mat(6, 8, CV_16UC3, cv::Scalar(9))), {}, "3 channel(s) of 16 bits"},
      {"alpha.tiff", Encode(cv::Mat(6, 8, CV_8UC4, cv::Scalar(9))), {}, "4 channel(s) of 8 bits"},
      {"size.tiff", good, {512, 424}, "is 8 x 6, not 512 x 424"},
      {"huge.tiff", huge, {}, "100000 x 100000 is outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File(c.name);
    if (!c.bytes.empty()) oxu::test::WriteBytes(path, c.bytes);
    testing::internal::CaptureStderr();
    const cv::Mat frame = oxu::LoadRecordingFrame(path, c.expected);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(frame.empty());
    EXPECT_NE(error.find("Recording: " + path + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
    // Counting line ends catches a second message, such as one printed by the image library beside
    // the loader's own.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  }
}

// What a decode may find of the process-wide state: the image library's global error handler.
int globalTiffErrors = 0;
// The library takes a plain function pointer, which cannot carry a capture, so the count lives in
// a global and is reset before the decode it measures.
void CountGlobalTiffError(const char*, const char*, va_list) { ++globalTiffErrors; }

TEST(DepthRecordingTest, ADecodeKeepsTheLibrarysMessagesToItsOwnSink) {
  // A frame whose one strip lies past the end of the file: the library reports the failed read.
  const std::vector<uint8_t> good = Encode(cv::Mat(6, 8, CV_8UC3, cv::Scalar(1, 2, 3)));
  std::vector<uint8_t> stray = good;
  const size_t directory = good[4] | good[5] << 8 | good[6] << 16 | static_cast<size_t>(good[7]) << 24;
  for (size_t e = 0; e < static_cast<size_t>(good[directory] | good[directory + 1] << 8); ++e) {
    uint8_t* entry = &stray[directory + 2 + 12 * e];
    if (entry[0] == 0x11 && entry[1] == 1) entry[11] = 0x40;
  }
  ASSERT_FALSE(oxu::DecodeRecordingFrame(good.data(), good.size(), "good.tiff").empty());
  // Setting a handler returns the previous one. It is put back before the expectations, so later
  // tests do not run with the counter installed.
  const TIFFErrorHandler saved = TIFFSetErrorHandler(CountGlobalTiffError);
  globalTiffErrors = 0;
  testing::internal::CaptureStderr();
  const cv::Mat frame = oxu::DecodeRecordingFrame(stray.data(), stray.size(), "stray.tiff");
  const std::string line = testing::internal::GetCapturedStderr();
  TIFFSetErrorHandler(saved);
  EXPECT_TRUE(frame.empty());
  EXPECT_EQ(globalTiffErrors, 0) << "the library's global handler ran";
  // The library's message is part of the frame's one line on standard error.
  EXPECT_EQ(line.rfind("Recording: stray.tiff: cannot be decoded (", 0), 0u) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
}

TEST(DepthRecordingTest, FramesThatCannotBeWrittenAreReportedInOneLine) {
  TempFolder folder;
  // The first frame is valid but its folder does not exist; the other two have a usable path but
  // one channel or no pixels at all.
  const std::pair<std::string, cv::Mat> cases[] = {
      {folder.File("missing/D_00000.tiff"), cv::Mat(4, 4, CV_8UC3, cv::Scalar(0))},
      {folder.File("D_00000.tiff"), cv::Mat(4, 4, CV_8UC1, cv::Scalar(0))},
      {folder.File("D_00001.tiff"), cv::Mat()},
  };
  for (const auto& [path, frame] : cases) {
    SCOPED_TRACE(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(oxu::WriteRecordingFrame(path, frame));
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error.rfind("Recording: " + path + ": ", 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  }
  // A refused frame must leave no file under its final name: a D_00000.tiff left behind would make
  // this count 1.
  EXPECT_EQ(oxu::CountRecordingFrames(folder.Path().string() + "/"), 0);
}

// A run ended while it writes a frame (here by the file-size limit's signal, part of the way into the
// new frame's bytes) leaves the frame that was there whole, the depth and the velocity frame alike.
TEST(DepthRecordingTest, AWriterEndedInTheMiddleOfAFrameLeavesTheOldFrameWhole) {
  TempFolder folder;
  const std::string root = folder.Path().string() + "/";
  const SmallScene scene;
  const cv::Mat old = oxu::PackDepthFrame(scene.depth, scene.infrared, scene.keep);
  // Noise does not compress: its file is far over the limit the writer runs into.
  cv::Mat noise(oxu::kRecordingFrameHeight, oxu::kRecordingFrameWidth, CV_8UC3);
  // The fixed seed makes the same noise on each run; the upper bound 256 is exclusive, so the full
  // byte range occurs.
  cv::RNG(7).fill(noise, cv::RNG::UNIFORM, 0, 256);
  for (const std::string& path : {oxu::DepthFramePath(root, 0), oxu::VelocityFramePath(root, 0)}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(oxu::WriteRecordingFrame(path, old));
    // The statement runs in a child process, so the 16 KiB limit and the signal do not touch the
    // test itself. If the write returned, exit(0) would end the child normally and the signal
    // check would fail.
    EXPECT_EXIT(
        {
          rlimit limit;
          limit.rlim_cur = limit.rlim_max = 16 * 1024;
          setrlimit(RLIMIT_FSIZE, &limit);
          oxu::WriteRecordingFrame(path, noise);
          std::exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    const cv::Mat kept = oxu::LoadRecordingFrame(path, old.size());
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(cv::norm(kept, old, cv::NORM_INF), 0);
  }
}

TEST(DepthRecordingTest, HeaderSizeIsReadInEitherByteOrder) {
  // Width as SHORT, length as LONG, after an unrelated entry.
  const std::vector<uint8_t> little = {'I', 'I', 42, 0,   8, 0, 0, 0, 3,    0, 3, 1, 3, 0, 1, 0, 0, 0, 5, 0,
                                       0,   0,   0,  1,   3, 0, 1, 0, 0,    0, 0, 2, 0, 0, 1, 1, 4, 0, 1, 0,
                                       0,   0,   0xA8, 1, 0, 0};
  // In big-endian order a SHORT sits in the first two bytes of the four-byte value field, so width
  // 512 is written 2, 0, 0, 0. Reading the field as one LONG would give a wrong width. Both arrays
  // end right after their last entry, without the offset of a next directory.
  const std::vector<uint8_t> big = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 2, 1, 0, 0, 3, 0, 0, 0, 1, 2, 0,
                                    0,   0,   1, 1,  0, 4, 0, 0, 0, 1, 0, 0, 1, 0xA8};
  int width = 0, height = 0;
  ASSERT_TRUE(oxu::PeekTiffSize(little.data(), little.size(), width, height));
  EXPECT_EQ(width, 512);
  EXPECT_EQ(height, 424);
  ASSERT_TRUE(oxu::PeekTiffSize(big.data(), big.size(), width, height));
  EXPECT_EQ(width, 512);
  EXPECT_EQ(height, 424);
  // A directory that runs past the end of the bytes.
  EXPECT_FALSE(oxu::PeekTiffSize(big.data(), big.size() - 3, width, height));
}

TEST(DepthRecordingTest, FramePathsAndTheFrameCountStopAtTheFirstGap) {
  // Numbers are padded to at least five digits and longer ones are not cut. The root is kept as
  // given, doubled slashes included.
  EXPECT_EQ(oxu::DepthFramePath("c://kinect_recordings//1//", 7), "c://kinect_recordings//1//D_00007.tiff");
  EXPECT_EQ(oxu::VelocityFramePath("c://kinect_recordings//", 361), "c://kinect_recordings//Dv00361.tiff");
  EXPECT_EQ(oxu::DepthFramePath("", 123456), "D_123456.tiff");

  TempFolder folder;
  const std::string root = folder.Path().string() + "/";
  EXPECT_EQ(oxu::CountRecordingFrames(root), 0);
  // Frame 3 exists only as a velocity file, which does not fill the gap, so counting stops at 3
  // and does not see frame 4. The files hold just "x": counting goes by existence, not content. A
  // second argument caps the count.
  for (int k : {0, 1, 2, 4}) oxu::test::WriteText(oxu::DepthFramePath(root, k), "x");
  oxu::test::WriteText(oxu::VelocityFramePath(root, 3), "x");
  EXPECT_EQ(oxu::CountRecordingFrames(root), 3);
  EXPECT_EQ(oxu::CountRecordingFrames(root, 2), 2);
}

}  // namespace
