/*
 * Checks the conversion of raw depth and infrared samples into images: the depth kept within a
 * band, its packed two-byte form, the eroded band map with its range, the optional background cut
 * and the infrared scaling. Samples come from the simulated sensor, whose scene has known depths,
 * or from flat frames made in the test. Convert passes them through with buffers of its own and
 * returns every output together, so a test can compare the same pixel across them.
 */
#include "tools/KinectConversion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Sensor.h"

namespace {

constexpr int kW = oxu::kSimulatedSensorWidth;
constexpr int kH = oxu::kSimulatedSensorHeight;

// Frame k of one stream of the simulated sensor, acquired through the sensor layer.
std::vector<uint16_t> SimulatedFrame(oxu::SensorStream stream, int k) {
  auto sensor = oxu::MakeSimulatedSensor();
  // The sensor, the stream's source and its reader are opened in that order before any frame is
  // asked for.
  EXPECT_EQ(sensor->Open(), oxu::SensorResult::Ok);
  EXPECT_EQ(sensor->OpenSource(stream), oxu::SensorResult::Ok);
  EXPECT_EQ(sensor->OpenReader(stream), oxu::SensorResult::Ok);
  std::unique_ptr<oxu::SensorFrame> frame;
  // Frames come in sequence, so reaching frame k takes k + 1 acquisitions, each replacing the one
  // before.
  for (int j = 0; j <= k; ++j) EXPECT_EQ(sensor->AcquireFrame(stream, frame), oxu::SensorResult::Ok);
  uint32_t count = 0;
  const uint16_t* samples = nullptr;
  EXPECT_EQ(frame->AccessBuffer(count, samples), oxu::SensorResult::Ok);
  // Copied out, because the samples are reached through the frame, which is destroyed on return.
  return std::vector<uint16_t>(samples, samples + count);
}

struct Converted {
  // Filled with 77 beforehand, so a pixel that the conversion leaves unwritten shows up where 0 is
  // expected.
  std::vector<uint16_t> depth = std::vector<uint16_t>(kW * kH, 77);
  cv::Mat packed, map;
  DepthConversion result;
  bool complete = false;
};

Converted Convert(const std::vector<uint16_t>& samples, int nearMm, int farMm, const float* background = nullptr,
                  bool cut = false, uint32_t count = kW * kH) {
  Converted c;
  c.complete = ConvertDepthSamples(samples.data(), count, kW, kH, nearMm, farMm, background, cut, c.depth.data(),
                                   c.packed, c.map, c.result);
  return c;
}

// Undoes the packing: (232, 3, 0) gives 232 + 3 * 256 = 1000. It also checks that the third
// channel is unused.
uint16_t PackedDepth(const cv::Mat& packed, int x, int y) {
  const cv::Vec3b p = packed.at<cv::Vec3b>(y, x);
  EXPECT_EQ(p[2], 0);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

TEST(KinectConversionTest, DepthBandKeepsItsBoundsAndEmptiesTheRest) {
  // Frame 0: wall 2400 mm, figure 1700 mm in the middle, floor 1404..2400 in the lowest rows.
  const std::vector<uint16_t> samples = SimulatedFrame(oxu::SensorStream::Depth, 0);
  struct Case {
    int nearMm, farMm, x, y;
    uint16_t expected;
  };
  // Both bounds belong to the band: 1700..1700 keeps 1700, while 1701 as near bound or 1699 as far
  // bound drops it. Column 3 has no depth, rows 422 and 423 are the two emptied ones with 421 the
  // last kept, and a near bound above the far one keeps nothing.
  const Case cases[] = {
      {0, 4000, 100, 50, 2400},  {1700, 1700, 256, 200, 1700}, {1701, 4000, 256, 200, 0}, {0, 1699, 256, 200, 0},
      {0, 2400, 100, 50, 2400},  {0, 2399, 100, 50, 0},        {0, 4000, 3, 200, 0},       {0, 4000, 100, 421, 1428},
      {0, 4000, 100, 422, 0},    {0, 4000, 100, 423, 0},       {3000, 1000, 256, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nearMm << ".." << c.farMm << " at " << c.x << ", " << c.y);
    const Converted out = Convert(samples, c.nearMm, c.farMm);
    EXPECT_TRUE(out.complete);
    EXPECT_EQ(out.depth[c.y * kW + c.x], c.expected);
    EXPECT_EQ(PackedDepth(out.packed, c.x, c.y), c.expected);
    // With the near bound at 0, a pixel without depth lies in the band too (band value 128).
    if (c.expected == 0 && c.nearMm > 0) {
      EXPECT_EQ(out.map.at<uint8_t>(c.y, c.x), 0);
    }
  }
}

TEST(KinectConversionTest, PackedColoursAndBandValues) {
  // One flat frame at 1000 mm.
  const std::vector<uint16_t> samples(kW * kH, 1000);
  // A near bound of 1 leaves pixels without depth outside the band, so their map value is 0 and
  // not 128.
  const Converted out = Convert(samples, 1, 4000);
  EXPECT_EQ(out.packed.at<cv::Vec3b>(100, 100), cv::Vec3b(232, 3, 0));
  // The cast drops the fraction: sin(50) is about -0.262, which gives 122.75 and so 122.
  const uint8_t band = static_cast<uint8_t>(std::sin(1000 * 0.05) * 20 + 128);
  EXPECT_EQ(DepthBand(1000), band);
  EXPECT_EQ(out.map.at<uint8_t>(100, 100), band);
  // The last two rows are empty, so the eroded map is empty from the row above them on.
  EXPECT_EQ(out.map.at<uint8_t>(420, 100), band);
  // Erosion takes the smallest value among a pixel and its neighbours. Row 421 touches the empty
  // row 422 and drops to 0; row 420 does not, so the reach is one pixel.
  EXPECT_EQ(out.map.at<uint8_t>(421, 100), 0);
  EXPECT_EQ(out.result.mapMin, 0);
  EXPECT_EQ(out.result.mapMax, band);
  // A near bound of 0 takes in the pixels without depth: band value 128, packed as (0, 0, 0).
  const Converted withZero = Convert(samples, 0, 4000);
  EXPECT_EQ(withZero.map.at<uint8_t>(423, 100), 128);
  EXPECT_EQ(withZero.packed.at<cv::Vec3b>(423, 100), cv::Vec3b(0, 0, 0));
  // The sine swings 20 either way around 128, so a band value stays within 108..148 and cannot be
  // mistaken for the 0 of an empty pixel.
  for (int d = 0; d < 20000; d += 7) {
    EXPECT_GE(DepthBand(static_cast<uint16_t>(d)), 108) << d;
    EXPECT_LE(DepthBand(static_cast<uint16_t>(d)), 148) << d;
  }
}

TEST(KinectConversionTest, EmptyBandGivesEmptyImagesAndZeroRange) {
  const Converted out = Convert(SimulatedFrame(oxu::SensorStream::Depth, 5), 3000, 1000);
  EXPECT_EQ(cv::countNonZero(out.map), 0);
  // countNonZero accepts a single channel only, so the three-channel image is viewed as one.
  EXPECT_EQ(cv::countNonZero(out.packed.reshape(1)), 0);
  for (uint16_t d : out.depth) ASSERT_EQ(d, 0);
  EXPECT_EQ(out.result.mapMin, 0);
  EXPECT_EQ(out.result.mapMax, 0);
}

TEST(KinectConversionTest, ErosionShrinksTheMapButNotTheDepth) {
  const std::vector<uint16_t> samples = SimulatedFrame(oxu::SensorStream::Depth, 0);
  // Only the figure lies within 1600..1800: its body spans columns 211..301.
  const Converted out = Convert(samples, 1600, 1800);
  // Column 211 is 45 columns from the middle at 256, and 45 * 45 / 60 is 33 in whole numbers, so
  // the depth is 1733.
  EXPECT_EQ(out.depth[200 * kW + 211], 1700 + 45 * 45 / 60);
  // The neighbour at column 210 is outside the band, so the figure's edge column is eroded from
  // the map although its depth above is kept.
  EXPECT_EQ(out.map.at<uint8_t>(200, 211), 0);
  EXPECT_NE(out.map.at<uint8_t>(200, 212), 0);
  EXPECT_GE(out.result.mapMax, 108);
}

TEST(KinectConversionTest, BackgroundCutRemovesDepthsNearTheBackground) {
  const std::vector<uint16_t> samples = SimulatedFrame(oxu::SensorStream::Depth, 0);
  // A zero background removes everything under 1300 mm; the simulated scene has nothing that near.
  const std::vector<float> zero(kW * kH, 0.0f);
  Converted out = Convert(samples, 0, 4000, zero.data(), true);
  EXPECT_EQ(out.depth[50 * kW + 100], 2400);
  // The learned wall removes the wall and keeps the figure.
  std::vector<float> wall(kW * kH, 2400.0f);
  out = Convert(samples, 0, 4000, wall.data(), true);
  EXPECT_EQ(out.depth[50 * kW + 100], 0);
  EXPECT_EQ(out.depth[200 * kW + 256], 0);  // 1700 is within 1300 of 2400
  // With the background at 3100 the wall differs by 700 and is cut, while the figure differs by
  // 1400, over the 1300 limit, and stays.
  wall.assign(kW * kH, 3100.0f);
  out = Convert(samples, 0, 4000, wall.data(), true);
  EXPECT_EQ(out.depth[50 * kW + 100], 0);
  EXPECT_EQ(out.depth[200 * kW + 256], 1700);
  // Off, the background is not read.
  out = Convert(samples, 0, 4000, nullptr, false);
  EXPECT_EQ(out.depth[50 * kW + 100], 2400);
}

TEST(KinectConversionTest, AShortBufferIsConvertedAsFarAsItGoes) {
  const std::vector<uint16_t> samples = SimulatedFrame(oxu::SensorStream::Depth, 0);
  const uint32_t half = kW * kH / 2;
  // Half the samples cover the upper half of the rows: row 50 is inside, row 300 beyond. The
  // vector itself is full, so a nonzero value at row 300 would mean the count was ignored.
  const Converted out = Convert(samples, 0, 4000, nullptr, false, half);
  EXPECT_FALSE(out.complete);
  EXPECT_EQ(out.depth[50 * kW + 100], 2400);
  EXPECT_EQ(out.depth[300 * kW + 100], 0);

  cv::Mat infrared;
  EXPECT_FALSE(ConvertInfraredSamples(samples.data(), half, kW, kH, infrared));
  EXPECT_EQ(infrared.at<uint8_t>(300, 100), 0);
}

TEST(KinectConversionTest, InfraredScaleSaturatesAt255) {
  const std::vector<uint16_t> samples = SimulatedFrame(oxu::SensorStream::Infrared, 0);
  cv::Mat infrared;
  ASSERT_TRUE(ConvertInfraredSamples(samples.data(), kW * kH, kW, kH, infrared));
  ASSERT_EQ(infrared.type(), CV_8UC1);
  EXPECT_EQ(infrared.at<uint8_t>(170, 256), 255);  // 30000, over 25500
  EXPECT_EQ(infrared.at<uint8_t>(200, 3), 0);      // 40, under 100
  EXPECT_EQ(infrared.at<uint8_t>(50, 100), 52);    // 5200
  // Whole-number division by 100, then a cap: 99 gives 0, 25499 gives 254, and 65535 would give
  // 655 but stops at 255.
  const std::pair<uint16_t, uint8_t> cases[] = {{0, 0}, {99, 0}, {100, 1}, {25499, 254}, {25500, 255}, {65535, 255}};
  for (const auto& [raw, expected] : cases) {
    const std::vector<uint16_t> one(4, raw);
    cv::Mat out;
    ConvertInfraredSamples(one.data(), 4, 2, 2, out);
    // Pixel (1, 1) is the last of the four samples, so the whole 2 by 2 buffer has to be
    // converted.
    EXPECT_EQ(out.at<uint8_t>(1, 1), expected) << raw;
  }
}

}  // namespace
