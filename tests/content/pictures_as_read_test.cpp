// The generated pictures as their scenes load them: a picture that every reader loads without the
// red-blue swap reaches the programs with the file's first byte as red, one loaded with the swap with
// the file's own colours. Each picture shows the colour its scenes draw it in as read so: the sea's
// sky blue, its horizon lights warm, the statue's reflection a blue sky over a grey ground, the
// screen-space panorama blue overhead, the sky cube's zenith blue, the pier's wood warm.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "content/ContentGenerator.h"
#include "content/PierAssets.h"
#include "content/SceneContent.h"
#include "content/SeaAssets.h"
#include "content/StatueAssets.h"
#include "tests/content/TempFolder.h"

namespace {

class PicturesAsRead : public TempFolderTest {};

TEST_F(PicturesAsRead, EveryPictureShowsItsColourThroughItsScenesRead) {
  const std::string root = Path("runtime");
  ASSERT_TRUE(content::WriteSeaAssets(root, 32));
  ASSERT_TRUE(content::WriteStatueAssets(root, 32));
  ASSERT_TRUE(content::WritePierAssets(root, 32));
  content::ContentOptions options = content::ContentOptions::Tiny(root);
  ASSERT_TRUE(content::MakeSceneAssetGroup(options, "scene images"));
  ASSERT_TRUE(content::MakeSceneAssetGroup(options, "ParticleShadowBoat scene"));

  enum Hue { kBlue, kWarm };
  const struct {
    const char* file;
    bool swapped;     // the scenes load it with the red-blue swap
    double top, bottom;  // the rows compared, as fractions of the height
    Hue hue;
    bool lightsOnly = false;  // the hue of its bright part only
  } cases[] = {
      {"textures/sky2.jpg", false, 0, 1, kBlue},
      {"textures/reflection2.jpg", false, 0, 1, kWarm, true},
      {"textures/reflection.jpg", false, 0, 0.3, kBlue},  // the sky end of the gradient
      {"c/temp/sample1.jpg", false, 0, 0.3, kBlue},        // overhead
      {"c/temp/skybox.bmp", true, 0.4, 0.6, kBlue},        // the middle band's zenith square
      {"meshes/wood1.jpg", false, 0, 1, kWarm},            // the pier scenes' warm wood
      {"newresources/wood1.jpg", false, 0, 1, kWarm},      // the boat scene's
      {"newresources/wood2.jpg", false, 0, 1, kWarm},      // the walker's and the Kinect scene's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const cv::Mat file = cv::imread(Path(std::string("runtime/") + c.file), cv::IMREAD_COLOR);
    ASSERT_FALSE(file.empty());
    cv::Mat rows = file.rowRange(static_cast<int>(c.top * file.rows), static_cast<int>(c.bottom * file.rows));
    if (c.swapped && std::string(c.file).ends_with(".bmp")) rows = rows.colRange(file.cols / 4, file.cols / 2);
    // The lights are the bright part of their picture: they are what must be warm, not the water.
    cv::Mat grey;
    cv::cvtColor(rows, grey, cv::COLOR_BGR2GRAY);
    const cv::Mat bright = grey > cv::mean(grey)[0] * 1.5;
    const cv::Scalar bytes = c.lightsOnly ? cv::mean(rows, bright) : cv::mean(rows);
    // As read: without the swap the first byte is red; with it the file's own blue, green, red order.
    const double red = c.swapped ? bytes[2] : bytes[0], blue = c.swapped ? bytes[0] : bytes[2];
    if (c.hue == kBlue) {
      EXPECT_GT(blue, red + 10);
    } else {
      EXPECT_GT(red, blue + 10);
    }
  }
}

}  // namespace
