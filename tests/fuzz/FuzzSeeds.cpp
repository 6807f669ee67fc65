// Writes the seed corpus of every fuzz target: small valid files of each format, and a few
// near-misses, into <folder>/<target>/.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "assets/BinaryReader.h"
#include "assets/DepthRecording.h"
#include "assets/TMesh.h"
#include "assets/TPointCloud.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/TiffFile.h"

namespace {

// The folder is created when missing, and an existing file is replaced, so the program can be run
// again over an old corpus. An empty vector gives a file of zero bytes, which is a seed in its own
// right.
void Write(const std::filesystem::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The bytes of a text, or of a file held in a string.
std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Layout: the group count, the colour flag and the normal flag, then for each group its vertex
// count, index count, positions, optional colours, optional normals and indices. The counts are
// written before the data they describe, so the three must change together.
std::vector<uint8_t> Objb(int groups, int vertices, bool colours, bool normals) {
  oxu::BinaryWriter out;
  out.Write<int32_t>(groups);
  out.Write<int32_t>(colours ? 1 : 0);
  out.Write<int32_t>(normals ? 1 : 0);
  for (int g = 0; g < groups; ++g) {
    out.Write<int32_t>(vertices);
    // A fan over n vertices has n - 2 triangles: 5 vertices give 3 triangles and 9 indices, which
    // is what the last loop writes.
    out.Write<int32_t>(3 * (vertices - 2));
    for (int k = 0; k < vertices; ++k) {
      const float p[3] = {std::cos(static_cast<float>(k)), std::sin(static_cast<float>(k)), static_cast<float>(g)};
      out.WriteArray(p, 3);
    }
    // This runs zero, one or two times, once for each flag that is set. Both arrays get the same
    // values, the triple -0.5, 0, 0.5 for each vertex.
    for (int array = 0; array < (colours ? 1 : 0) + (normals ? 1 : 0); ++array) {
      for (int k = 0; k < 3 * vertices; ++k) out.Write(static_cast<float>(k % 3) * 0.5f - 0.5f);
    }
    // Each triangle starts at vertex 0: for 5 vertices they are 0 1 2, 0 2 3 and 0 3 4.
    for (int t = 0; t + 2 < vertices; ++t) {
      out.Write<int32_t>(0);
      out.Write<int32_t>(t + 1);
      out.Write<int32_t>(t + 2);
    }
  }
  return out.Bytes();
}

// A count is followed by four floats for each point, and then by a separate block of three floats
// for each point. With no points the file is just the count.
std::vector<uint8_t> Ascb(int points) {
  oxu::BinaryWriter out;
  out.Write<int32_t>(points);
  for (int j = 0; j < points; ++j) {
    const float p[4] = {static_cast<float>(j), static_cast<float>(j * j % 7), -1.0f, 0.5f * static_cast<float>(j)};
    out.WriteArray(p, 4);
  }
  for (int j = 0; j < 3 * points; ++j) out.Write(0.25f);
  return out.Bytes();
}

// The records follow one another with no count in front, so the file's length alone tells how many
// there are.
std::vector<uint8_t> CameraRecords(int records) {
  oxu::BinaryWriter out;
  for (int i = 0; i < records; ++i) {
    out.Write(static_cast<float>(i));
    out.Write(std::sin(static_cast<float>(i) * 0.1f));
    out.Write(0.0f);
    // The missing f suffix matters: these two products are doubles, so a record is three floats
    // and two doubles, 28 bytes in all.
    out.Write(0.5 * i);
    out.Write(-1.0 * i);
  }
  return out.Bytes();
}

// The number of routers comes first, then for each one its count n and 2n points, so a count of 3
// is followed by 6 points or 18 floats. An empty list writes a single zero.
std::vector<uint8_t> Routers(const std::vector<int>& counts) {
  oxu::BinaryWriter out;
  out.Write<int32_t>(static_cast<int32_t>(counts.size()));
  for (int n : counts) {
    out.Write<int32_t>(n);
    for (int k = 0; k < 2 * n; ++k) {
      const float p[3] = {std::cos(static_cast<float>(k)), std::sin(static_cast<float>(k)), 0};
      out.WriteArray(p, 3);
    }
  }
  return out.Bytes();
}

// A strip of quads: 2 (quads + 1) vertices, 2 quads triangles; lastIndex replaces the final index.
std::vector<uint8_t> Segments(int quads, int lastIndex) {
  oxu::BinaryWriter out;
  const int vertices = 2 * (quads + 1);
  out.Write<int32_t>(vertices);
  out.Write<int32_t>(2 * quads);
  for (int k = 0; k < vertices; ++k) {
    // Vertices come in pairs across the strip: vertex 4 lies at (2, 0) and vertex 5 at (2, 1).
    const float p[3] = {static_cast<float>(k / 2), static_cast<float>(k % 2), std::sin(static_cast<float>(k))};
    out.WriteArray(p, 3);
  }
  for (int q = 0; q < quads; ++q) {
    const int a = 2 * q;
    // Quad q uses vertices a to a + 3, split into the triangles a, a + 1, a + 2 and a + 1, a + 3,
    // a + 2. In the last quad the final a + 2 gives way to lastIndex, so the caller decides
    // whether the file is valid.
    const int tri[6] = {a, a + 1, a + 2, a + 1, a + 3, q + 1 == quads ? lastIndex : a + 2};
    out.WriteArray(tri, 6);
  }
  return out.Bytes();
}

// A depth frame and a velocity frame of a small moving disc, as the recorder writes them.
std::vector<uint8_t> RecordingFrame(bool velocity) {
  cv::Mat depth(12, 16, CV_16UC1), infrared(12, 16, CV_8UC1), flow(12, 16, CV_32FC2);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The disc has radius 4 around (8, 6), so x runs from 5 to 11 inside it and the depths from
      // 965 to 1043. Outside it, depth and flow are 0.
      const bool disc = (x - 8) * (x - 8) + (y - 6) * (y - 6) < 16;
      depth.at<uint16_t>(y, x) = disc ? static_cast<uint16_t>(900 + 13 * x) : 0;
      infrared.at<uint8_t>(y, x) = static_cast<uint8_t>(40 + 9 * y);
      flow.at<cv::Vec2f>(y, x) = cv::Vec2f(disc ? 3.5f : 0.0f, disc ? -70.0f : 0.0f);
    }
  }
  std::vector<uint8_t> bytes;
  cv::imencode(".tiff", velocity ? oxu::PackVelocityFrame(flow) : oxu::PackDepthFrame(depth, infrared), bytes,
               {cv::IMWRITE_TIFF_COMPRESSION, 5});
  return bytes;
}

// A small picture of each format the image decoder reads, a BMP of 8-bit runs, pictures with an
// orientation tag (a JPEG with EXIF orientation 6, TIFF strips with tag 8 and compressed TIFF tiles
// with tag 6), and pictures that decode in part: a JPEG with an unknown marker after its last scan,
// LZW and Deflate TIFF strips one of which is broken or short, and LZW tiles one of which is broken.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Images() {
  cv::Mat picture(10, 14, CV_8UC3);
  cv::randu(picture, 0, 255);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> images;
  for (const char* extension : {".png", ".jpg", ".tiff", ".bmp"}) {
    std::vector<uint8_t> bytes;
    cv::imencode(extension, picture, bytes);
    // Adding 1 to the pointer skips the dot, so the seed is named after the bare extension.
    images.emplace_back(extension + 1, bytes);
  }
  // Index 1 is the JPEG because of the order of the extensions above; reordering that list would
  // break the two seeds built from this one.
  const std::string jpeg(images[1].second.begin(), images[1].second.end());
  images.emplace_back("jpg_oriented", Text(oxu::test::WithExifOrientation(jpeg, 6)));
  // The size is no multiple of the tile side or the strip height, so the edges are covered too: 17
  // rows in strips of 4 leave a last strip of one row, and 23 columns need two tiles of 16 with
  // the second partly filled.
  cv::Mat wide(17, 23, CV_8UC3);
  cv::randu(wide, 0, 255);
  images.emplace_back("tiff_strips_oriented", Text(oxu::test::TiffFileBytes(wide, {0, 4, ORIENTATION_LEFTBOT})));
  images.emplace_back("tiff_tiles_oriented",
                      Text(oxu::test::TiffFileBytes(wide, {16, 0, ORIENTATION_RIGHTTOP, COMPRESSION_LZW})));
  // The marker goes in before the last two bytes, which end the picture. The explicit length of 4
  // is needed because the inserted bytes include a zero, where a plain string literal would be cut
  // off.
  images.emplace_back("jpg_marker_after_scan",
                      Text(jpeg.substr(0, jpeg.size() - 2) + std::string("\xFF\xF0\x00\x02", 4) + jpeg.substr(jpeg.size() - 2)));
  using oxu::test::TiffDamage;
  const struct {
    const char* name;
    oxu::test::TiffLayout layout;
    TiffDamage damage;
  } damaged[] = {
      {"tiff_strips_lzw_broken", {0, 4, ORIENTATION_TOPLEFT, COMPRESSION_LZW}, TiffDamage::Garbage},
      {"tiff_strips_deflate_broken", {0, 4, ORIENTATION_TOPLEFT, COMPRESSION_ADOBE_DEFLATE}, TiffDamage::Garbage},
      {"tiff_strips_lzw_short", {0, 4, ORIENTATION_TOPLEFT, COMPRESSION_LZW}, TiffDamage::Short},
      {"tiff_tiles_lzw_broken", {16, 0, ORIENTATION_TOPLEFT, COMPRESSION_LZW}, TiffDamage::Garbage},
      {"tiff_strips_lzw_overhang", {0, 4, ORIENTATION_TOPLEFT, COMPRESSION_LZW}, TiffDamage::Overhang},
      {"tiff_tiles_lzw_astray", {16, 0, ORIENTATION_TOPLEFT, COMPRESSION_LZW}, TiffDamage::Astray},
  };
  // One chunk of each picture is damaged and the others stay intact, so a decoder has both good
  // and bad parts to deal with.
  for (const auto& d : damaged)
    images.emplace_back(d.name, Text(oxu::test::WithDamagedTiffChunk(oxu::test::TiffFileBytes(wide, d.layout), 1, d.damage)));
  // This picture is put together by hand, field by field, which avoids the padding a struct would
  // bring. The header fields take 14 + 40 = 54 bytes and the two palette entries 8, so the pixel
  // data starts at byte 62, and with its 20 bytes the file is 82 long.
  oxu::BinaryWriter bmp;
  const uint8_t runs[] = {3, 5, 0, 4, 1, 2, 3, 4, 0, 2, 1, 1, 2, 9, 0, 0, 4, 200, 0, 1};
  bmp.Write<uint16_t>(0x4D42);
  bmp.Write<uint32_t>(54 + 8 + sizeof runs);
  bmp.Write<uint32_t>(0);
  bmp.Write<uint32_t>(54 + 8);
  // The size of the second header, then a width of 8 and a height of 3.
  for (uint32_t v : {40u, 8u, 3u}) bmp.Write<uint32_t>(v);
  bmp.Write<uint16_t>(1);
  bmp.Write<uint16_t>(8);
  for (uint32_t v : {1u, static_cast<uint32_t>(sizeof runs), 0u, 0u, 2u, 0u}) bmp.Write<uint32_t>(v);
  for (uint32_t colour : {0x00102030u, 0x00F0E0D0u}) bmp.Write<uint32_t>(colour);
  std::vector<uint8_t> bytes = bmp.Bytes();
  bytes.insert(bytes.end(), runs, runs + sizeof runs);
  images.emplace_back("bmp_runs", bytes);
  return images;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: oxu_fuzz_seeds <corpus folder>" << std::endl;
    return 1;
  }
  // The readers used below print while loading; silencing standard output leaves the usage message
  // above on the error stream unaffected.
  std::cout.setstate(std::ios::badbit);
  const std::filesystem::path root = argv[1];

  Write(root / "objb", "full", Objb(2, 5, true, true));
  Write(root / "objb", "bare", Objb(1, 4, false, false));
  Write(root / "objb", "normals", Objb(3, 3, false, true));
  // Cache files are not written by hand: the bytes go through the real reader and the real cache
  // writer, so the seeds follow the cache format when it changes. A mesh that fails to load writes
  // no seed.
  for (const auto& [name, bytes] : {std::pair{"a", Objb(2, 6, true, true)}, std::pair{"b", Objb(1, 3, true, false)}}) {
    TMesh mesh;
    if (mesh.ReadObjbBytes(bytes.data(), bytes.size(), name, 1.0f)) Write(root / "objb_cache", name, mesh.BuildCacheBytes());
  }
  Write(root / "ascb", "three", Ascb(3));
  Write(root / "ascb", "none", Ascb(0));
  {
    const std::vector<uint8_t> bytes = Ascb(5);
    TPointCloud cloud;
    cloud.ReadAscbBytes(bytes.data(), bytes.size(), "seed");
    // The box is set by hand before the compressed bytes are built, and must enclose the points: x
    // runs from 0 to 4, y stays within 0 to 4 and z is -1 throughout. The box therefore has no
    // depth, a case of its own for the format.
    cloud.bbMin = TVector(0, 0, -1);
    cloud.bbMax = TVector(4, 6, -1);
    Write(root / "ascb_cache", "five", cloud.BuildCompressedBytes());
  }
  Write(root / "camera_path", "empty", {});
  Write(root / "camera_path", "short", CameraRecords(5));
  Write(root / "camera_path", "mid", CameraRecords(40));
  Write(root / "camera_path", "long", CameraRecords(90));
  Write(root / "router_collection", "none", Routers({}));
  Write(root / "router_collection", "some", Routers({3, 12, 45}));
  // Six quads have 14 vertices and their last triangle ends at 2 * 5 + 2 = 12, so this strip is
  // valid. In the next seed, 99 lies far beyond its 8 vertices, and with no quads there are two
  // vertices and the last argument goes unused.
  Write(root / "segments", "strip", Segments(6, 12));
  Write(root / "segments", "bad_index", Segments(3, 99));
  Write(root / "segments", "empty", Segments(0, 0));
  Write(root / "depth_recording", "depth", RecordingFrame(false));
  Write(root / "depth_recording", "velocity", RecordingFrame(true));
  for (const auto& [name, bytes] : Images()) Write(root / "image", name, bytes);
  Write(root / "stroke_polygons", "faces",
        Text("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 1\ns 1\nf 1// 2// 3//\nf 2// 4// 3//\n"));
  // A near-miss: it mixes number styles, a stray carriage return, indices beyond the two vertices
  // given, and a last line without a line end.
  Write(root / "stroke_polygons", "mixed",
        Text("# strokes\nv -1.5 2e1 +3\nv 4 5 6\nvn 0 0 1\nf 1// 2//\nusemtl a\nf 2/a 1bc\r\nf 3// 9// 1"));
  Write(root / "stroke_polygons", "face_after_vertices", Text("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1// 2// 3//\n"));
  Write(root / "stroke_polygons", "corners", Text("v 0 0 0\nv 1 1 1\ng\nf 1/1/1 2/2/2\n"));
  Write(root / "obj", "triangle", Text("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
  // Covers the index forms side by side: all three parts, position and normal, position and
  // texture, and negative indices, where -1 means the latest vertex, here the fourth.
  Write(root / "obj", "full",
        Text("mtllib x.mtl\no a\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\nusemtl m\n"
             "f 1/1/1 2/2/1 3/1/1 4/2/1\no b\nf -1//1 -2//1 -3//1\nf 1/2 2/1 3/2\ng x\ns off\n# end\n"));
  // Six channels at the hip and three at the chest make nine numbers for each frame, matching the
  // two motion lines.
  Write(root / "bvh", "two_frames",
        Text("HIERARCHY\nROOT hip\n{\n OFFSET 0 0 0\n CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation "
             "Yrotation\n JOINT chest\n {\n  OFFSET 0 5 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n  End Site\n"
             "  {\n   OFFSET 0 3 0\n  }\n }\n}\nMOTION\nFrames: 2\nFrame Time: 0.04\n1 2 3 0 0 0 10 20 30\n"
             "4 5 6 0 0 0 40 50 60\n"));
  // The whole file is on one line, so it tests reading by words rather than lines. The joints have
  // 3 + 3 + 1 = 7 channels, while ten numbers follow for the single frame.
  Write(root / "bvh", "branches",
        Text("HIERARCHY ROOT hip { OFFSET 0 0 0 CHANNELS 3 Zrotation Xrotation Yrotation JOINT LeftKnee { OFFSET 0 -1 0 "
             "CHANNELS 3 Xrotation Yrotation Zrotation End Site { OFFSET 0 -1 0 } } JOINT arm { OFFSET 1 0 0 CHANNELS 1 "
             "Zrotation End Site { OFFSET 1 0 0 } } } MOTION Frames: 1 Frame Time: 0.1 1 2 3 4 5 6 7 8 9 10\n"));
  // Three frames of two channels need six numbers and five are there, so the motion ends within
  // the last frame.
  Write(root / "bvh", "cut", Text("HIERARCHY ROOT r { OFFSET 0 0 0 CHANNELS 2 Xposition Yposition End Site { OFFSET 0 1 0 } } "
                                  "MOTION Frames: 3 Frame Time: 0.1 1 2 3 4 5"));
  Write(root / "objloader", "faces", Text("mtllib m.mtl\nv 1 2 3\nv 4 5 6\nv 7 8 9\nvn 0 0 1\nf 1//1 2//1 3//1\n"
                                          "f 3/1/1 2/1/1 1/1/1\n# end\n"));
  {
    std::vector<uint8_t> withMaterial = Text("v 0 0 0 f 1 1 1 mtllib a.mtl v 1 1 1 f 2 1 2 mtllib b.mtl mtllib a.mtl f 1 2 3");
    // A zero byte separates the object text from the material text in one seed. It is appended
    // here because a zero inside the literal would have ended the string early.
    withMaterial.push_back(0);
    const std::vector<uint8_t> mtl = Text("newmtl x\nNs 10\nKd 1 0 0\nKa 0.1 0.1 0.1\nKs 0.5 0.5 0.5\nd 1\nillum 2\n");
    withMaterial.insert(withMaterial.end(), mtl.begin(), mtl.end());
    Write(root / "objloader", "materials", withMaterial);
  }
  // Object lines are optional: faces before the first one (and group lines) form the first object.
  Write(root / "obj", "faces_before_objects",
        Text("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\ng part\nf 2 4 3\no b\nf 1 2 4\no c\no d\nf 3 2 1\n"));
  Write(root / "obj", "negative", Text("v 1 2 3\r\nv 4 5 6\r\nv 7 8 9\r\nf -3 -2 -1\r\n"));
  // Lines at the edge of what a reader accepts: too few numbers, letters after a digit, a value
  // too small for a float, index 0, an index beyond 32 bits and one beyond the vertices given.
  Write(root / "obj", "as_read",
        Text("v 1 2\nv 1.5x 2 3 0.5 0.5 0.5\nv\t0 1e30 -1e-60 \nvt 1\nvn 0 , 1\nf 1 2 3 # c\nf 1 2\nf 1/1 2 3\n"
             "f 1 2 3x 1\nf 0 1 2\nf 1 2 99999999999\nf 1//2 2//1 3//1\nf 1/1/1 2/1/1 3/1/1 9/1/1\n"));
  // Values that are not finite: each file is refused whole.
  Write(root / "obj", "not_finite", Text("o a\nv 0 0 0\nv 1 nan 0\nv 0 1 0\nf 1 2 3\nv 1e999 0 0\n"));
  return 0;
}
