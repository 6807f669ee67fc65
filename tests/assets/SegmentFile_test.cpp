/*
 * Checks the segment mesh reader on byte buffers built in memory and on one numbered file on disk.
 * Segment builds a buffer whose counts may disagree with its contents, and the parameterized test
 * feeds such buffers to ReadSegmentBytes, comparing the result, the list sizes and the single line
 * on standard error. The last test takes the same format through ReadSegmentFile, first with a
 * good file and then with the file removed.
 */
#include "assets/SegmentFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "platform/Paths.h"
#include "tests/assets/AssetTestFiles.h"

namespace {

// A segment file: the two counts as given, then the vertices and index triples as given.
std::vector<uint8_t> Segment(int32_t v, int32_t t, int vertices, const std::vector<int32_t>& indices) {
  // The layout is two 4-byte counts, 12 bytes per vertex and 12 per triangle, so 4 vertices and 2
  // triangles take 8 + 48 + 24 = 80 bytes.
  oxu::BinaryWriter out;
  out.Write(v);
  out.Write(t);
  for (int k = 0; k < vertices; ++k) {
    const float p[3] = {static_cast<float>(k), 2.0f * static_cast<float>(k), -1.0f};
    out.WriteArray(p, 3);
  }
  out.WriteArray(indices.data(), indices.size());
  return out.Bytes();
}

struct SegmentCase {
  const char* name;
  std::vector<uint8_t> bytes;
  bool ok;
  // Sizes expected after the call; indices counts single integers, three per triangle, and both
  // are 0 when the read fails.
  size_t vertices, indices;
  const char* message;  // part of the one line naming the file, "" for none
};

class SegmentBytesTest : public testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentBytesTest, CountsAndIndicesAreChecked) {
  const SegmentCase& c = GetParam();
  // Lists hold a previous mesh: whatever happens they must not keep it.
  std::vector<TVector> vertices(5);
  std::vector<int32_t> indices(9, 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(oxu::ReadSegmentBytes(c.bytes.data(), c.bytes.size(), "Segment_00003.bin", vertices, indices), c.ok);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(vertices.size(), c.vertices);
  EXPECT_EQ(indices.size(), c.indices);
  // A case without a message demands complete silence, so a stray warning on a good file fails
  // too.
  if (*c.message == '\0') {
    EXPECT_EQ(err, "");
  } else {
    EXPECT_NE(err.find("Segment mesh: Segment_00003.bin: "), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
  }
}

// Large enough that a byte size worked out in 32 bits would wrap: 2147483647 * 12 becomes -12,
// which could pass for a size that fits.
constexpr int32_t kHuge = std::numeric_limits<int32_t>::max();

// An accepted file may still produce a message, as the two without triangles do. LastTriangleCut
// has 68 bytes after the counts where 72 are needed, and IndexPastVertices uses 4 where 3 is the
// highest valid index. The names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Files, SegmentBytesTest,
    testing::Values(SegmentCase{"TwoTriangles", Segment(4, 2, 4, {0, 1, 2, 2, 1, 3}), true, 4, 6, ""},
                    SegmentCase{"NoGeometry", Segment(0, 0, 0, {}), true, 0, 0, "holds no triangles"},
                    SegmentCase{"VerticesWithoutTriangles", Segment(3, 0, 3, {}), true, 3, 0, "holds no triangles"},
                    SegmentCase{"TrailingBytesIgnored", Segment(3, 1, 3, {0, 1, 2, 77}), true, 3, 3, ""},
                    SegmentCase{"Empty", {}, false, 0, 0, "shorter than"},
                    SegmentCase{"OnlyVertexCount", {3, 0, 0, 0}, false, 0, 0, "shorter than"},
                    SegmentCase{"NegativeVertices", Segment(-1, 0, 0, {}), false, 0, 0, "negative"},
                    SegmentCase{"NegativeTriangles", Segment(3, -2, 3, {}), false, 0, 0, "negative"},
                    SegmentCase{"HugeVertexCount", Segment(kHuge, 0, 2, {}), false, 0, 0, "bytes after the counts"},
                    SegmentCase{"HugeTriangleCount", Segment(3, kHuge, 3, {0, 1, 2}), false, 0, 0, "bytes after"},
                    SegmentCase{"LastTriangleCut", Segment(4, 2, 4, {0, 1, 2, 2, 1}), false, 0, 0, "bytes after"},
                    SegmentCase{"IndexPastVertices", Segment(4, 2, 4, {0, 1, 2, 2, 1, 4}), false, 0, 0,
                                "triangle 1 names vertex 4 of 4"},
                    SegmentCase{"NegativeIndex", Segment(4, 1, 4, {0, -1, 2}), false, 0, 0, "names vertex -1"},
                    SegmentCase{"TrianglesWithoutVertices", Segment(0, 1, 0, {0, 0, 0}), false, 0, 0,
                                "names vertex 0 of 0"}),
    [](const testing::TestParamInfo<SegmentCase>& info) { return std::string(info.param.name); });

TEST(SegmentFileTest, ReadsNumberedFilesOfThePlyFolder) {
  EXPECT_EQ(oxu::SegmentFileName(7), "c://plyexports//Segment_00007.bin");
  std::filesystem::create_directories(oxu::ResolvePath("c://plyexports//"));
  // Gives a five-digit number from 50000 to 89999; two running processes share one only if their
  // ids differ by a multiple of 40000.
  const int number = 50000 + static_cast<int>(::getpid() % 40000);
  const std::string file = oxu::ResolvePath(oxu::SegmentFileName(number));
  oxu::test::WriteBytes(file, Segment(3, 1, 3, {2, 0, 1}));
  std::vector<TVector> vertices;
  std::vector<int32_t> indices;
  ASSERT_TRUE(oxu::ReadSegmentFile(number, vertices, indices));
  ASSERT_EQ(vertices.size(), 3u);
  // Vertex k is written as (k, 2k, -1), so vertex 2 has y = 4. The indices 2, 0, 1 are out of
  // order to show that they are kept as stored.
  EXPECT_EQ(vertices[2].y, 4.0f);
  EXPECT_EQ(indices, (std::vector<int32_t>{2, 0, 1}));

  std::filesystem::remove(file);
  testing::internal::CaptureStderr();
  // The lists still hold the mesh just read, so finding them empty afterwards shows that a failed
  // open clears them as well.
  EXPECT_FALSE(oxu::ReadSegmentFile(number, vertices, indices));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(vertices.empty() && indices.empty());
  EXPECT_NE(err.find("Segment mesh: c://plyexports//Segment_"), std::string::npos) << err;
}

}  // namespace
