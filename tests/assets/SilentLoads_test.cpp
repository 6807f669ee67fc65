// Loads that used to say nothing: a file its format allows that holds nothing to draw or play (a mesh
// or OBJ text without vertices or faces, a cloud without points, a camera path without records, a
// frame-rate log without frames, a router collection without routers, a segment mesh without
// triangles) loads (and draws nothing, as a missing file would) with one line naming it, and no cache
// is written for it;
// a JPEG file cut short is named in one line of the program's own (the decoder's warning, which
// named no file, is not printed).
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/BinaryReader.h"
#include "assets/CameraPath.h"
#include "assets/FpsLogger.h"
#include "assets/RouterCollection.h"
#include "assets/SegmentFile.h"
#include "assets/TMesh.h"
#include "assets/TPointCloud.h"
#include "render/ImageFile.h"
#include "tests/assets/AssetTestFiles.h"

using oxu::test::BuildObjb;
using oxu::test::ObjbGroup;
using oxu::test::TempFolder;
using oxu::test::WriteBytes;
using oxu::test::WriteText;

namespace {

std::vector<uint8_t> EmptyCache() {
  oxu::BinaryWriter out;
  out.Write<int32_t>(0);
  const float box[6] = {0, 0, 0, 1, 1, 1};
  out.WriteArray(box, 6);
  return out.Bytes();
}

std::vector<uint8_t> EmptyCloud(bool quantized) {
  oxu::BinaryWriter out;
  out.Write<int32_t>(0);
  if (quantized) {
    const float box[6] = {0, 0, 0, 1, 1, 1};
    out.WriteArray(box, 6);
  }
  return out.Bytes();
}

// The bytes of a file read whole, for the readers that parse bytes in memory.
std::vector<uint8_t> Bytes(const std::string& file) {
  std::vector<uint8_t> bytes;
  oxu::ReadWholeFile(file, bytes, nullptr);
  return bytes;
}

std::vector<uint8_t> Counts(std::initializer_list<int32_t> counts) {
  oxu::BinaryWriter out;
  for (int32_t c : counts) out.Write<int32_t>(c);
  return out.Bytes();
}

TEST(SilentLoads, EmptyFilesLoadWithOneLineNamingThemAndGetNoCache) {
  const struct {
    const char* name;
    const char* file;          // written in a fresh folder
    const char* named;         // the file the line names, relative to the folder
    std::function<void(const std::string& file)> write;
    std::function<bool(const std::string& file)> load;
    const char* line;          // the line after "<named file>: "
  } cases[] = {
      {"mesh of no groups", "m.objb", "m.objb", [](const std::string& f) { WriteBytes(f, BuildObjb({}, true, true)); },
       [](const std::string& f) { TMesh m; return m.LoadObjb(f, 1.0f, false, MeshUpload::CpuOnly) && m.groupCount == 0; },
       "Mesh: ", },
      {"mesh of an empty group", "m.objb", "m.objb",
       [](const std::string& f) { WriteBytes(f, BuildObjb({ObjbGroup{}}, false, false)); },
       [](const std::string& f) { TMesh m; return m.LoadObjb(f, 1.0f, false, MeshUpload::CpuOnly) && m.groupCount == 1; },
       "Mesh: "},
      {"mesh cache of no groups", "m.objb", "m.objbcomp", [](const std::string& f) { WriteBytes(f + "comp", EmptyCache()); },
       [](const std::string& f) { TMesh m; return m.LoadObjb(f, 1.0f, false, MeshUpload::CpuOnly) && m.groupCount == 0; },
       "Mesh: "},
      {"OBJ text without positions", "m.obj", "m.obj", [](const std::string& f) { WriteText(f, "o empty\n# nothing\n"); },
       [](const std::string& f) { TMesh m; return m.LoadObj(f, true, MeshUpload::CpuOnly) && m.objLoaded == 1; }, "OBJ: "},
      {"cloud of no points", "c.ascb", "c.ascb", [](const std::string& f) { WriteBytes(f, EmptyCloud(false)); },
       [](const std::string& f) { TPointCloud c; return c.Load(f) && c.count == 0; }, "Point cloud: "},
      {"quantized cloud of no points", "c.ascbb", "c.ascbbcomp",
       [](const std::string& f) { WriteBytes(f + "comp", EmptyCloud(true)); },
       [](const std::string& f) { TPointCloud c; return c.LoadCompressed(f) && c.count == 0; }, "Point cloud: "},
      {"text list of no points", "c.txt", "c.txt", [](const std::string& f) { WriteText(f, "0\n"); },
       [](const std::string& f) { TPointCloud c; return c.LoadText(f) && c.count == 0; }, "Point cloud: "},
      {"OBJ text of positions without faces", "m.obj", "m.obj",
       [](const std::string& f) { WriteText(f, "v 0 0 0\nv 1 0 0\nv 0 1 0\n"); },
       [](const std::string& f) { TMesh m; return m.LoadObj(f, true, MeshUpload::CpuOnly) && m.VertexTotal() == 0; },
       "OBJ: "},
      {"camera path of no records", "try1.sav", "try1.sav", [](const std::string& f) { WriteText(f, ""); },
       [](const std::string& f) { CameraPath p; return p.Load(f.c_str()) && p.positions.size() == 1; }, "Camera path: "},
      {"frame-rate log of no frames", "2.fps", "2.fps", [](const std::string& f) { WriteText(f, " \n"); },
       [](const std::string& f) { TSpline curve; return ReadFpsLog(f, curve) && curve.count == 1; }, "Frame-rate log: "},
      {"router collection of no routers", "r.bin", "r.bin", [](const std::string& f) { WriteBytes(f, Counts({0})); },
       [](const std::string& f) {
         RouterCollection r;
         const std::vector<uint8_t> b = Bytes(f);
         return r.LoadBytes(b.data(), b.size(), f) && r.pathCurves.empty();
       },
       "Router collection: "},
      {"segment mesh of no triangles", "s.bin", "s.bin",
       [](const std::string& f) {
         std::vector<uint8_t> b = Counts({1, 0});
         const float vertex[3] = {1, 2, 3};
         const uint8_t* p = reinterpret_cast<const uint8_t*>(vertex);
         b.insert(b.end(), p, p + sizeof vertex);
         WriteBytes(f, b);
       },
       [](const std::string& f) {
         std::vector<TVector> vertices;
         std::vector<int32_t> indices;
         const std::vector<uint8_t> b = Bytes(f);
         return oxu::ReadSegmentBytes(b.data(), b.size(), f, vertices, indices) && vertices.size() == 1 && indices.empty();
       },
       "Segment mesh: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::string file = dir.File(c.file);
    c.write(file);
    const auto before = std::distance(std::filesystem::directory_iterator(dir.Path()), {});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(c.load(file)) << "loads as before";
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    const std::string expected = std::string(c.line) + dir.File(c.named) + ": holds no ";
    EXPECT_EQ(err.rfind(expected, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), before) << "no cache written";
  }
}

// A small JPEG of noise, baseline or progressive.
std::vector<uint8_t> Jpeg(bool progressive) {
  cv::Mat image(48, 64, CV_8UC3);
  cv::randu(image, 0, 255);
  std::vector<uint8_t> bytes;
  cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, 90, cv::IMWRITE_JPEG_PROGRESSIVE, progressive ? 1 : 0});
  return bytes;
}

TEST(SilentLoads, AJpegCutShortAnywhereIsToldFromAWholeOne) {
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const std::vector<uint8_t> whole = Jpeg(progressive);
    ASSERT_GT(whole.size(), 1000u);
    EXPECT_FALSE(oxu::JpegEndsBeforeItsEndMarker(whole.data(), whole.size()));
    for (size_t cut = 2; cut < whole.size(); ++cut) {
      ASSERT_TRUE(oxu::JpegEndsBeforeItsEndMarker(whole.data(), cut)) << "cut at " << cut << " of " << whole.size();
    }
    // Bytes after the end marker are not a cut.
    std::vector<uint8_t> padded = whole;
    padded.insert(padded.end(), {0, 0, 0xFF, 0xD8, 7});
    EXPECT_FALSE(oxu::JpegEndsBeforeItsEndMarker(padded.data(), padded.size()));
  }
  const uint8_t png[] = {0x89, 'P', 'N', 'G'};
  EXPECT_FALSE(oxu::JpegEndsBeforeItsEndMarker(png, sizeof png)) << "only JPEG data is judged";
}

TEST(SilentLoads, AJpegCutToHalfIsNamedInOneLine) {
  TempFolder dir;
  const std::vector<uint8_t> whole = Jpeg(false);
  WriteBytes(dir.File("whole.jpg"), whole);
  WriteBytes(dir.File("half.jpg"), std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));

  testing::internal::CaptureStderr();
  const cv::Mat good = oxu::ReadImageFile(dir.File("whole.jpg"), oxu::ImageChannels::Colour);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(good.cols, 64);

  testing::internal::CaptureStderr();
  const cv::Mat half = oxu::ReadImageFile(dir.File("half.jpg"), oxu::ImageChannels::Grey);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string named = "Image: " + dir.File("half.jpg") + ": its JPEG data ends before the end marker";
  EXPECT_EQ(err.rfind(named, 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // The decoder still gives the picture, its lower part filled in.
  EXPECT_EQ(half.cols, 64);
  EXPECT_EQ(half.rows, 48);
}

}  // namespace
