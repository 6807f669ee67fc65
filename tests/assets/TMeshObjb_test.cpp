/*
 * Exercises how TMesh loads .objb models and the quantised cache it keeps beside them, at the same
 * path plus "comp". A typical test writes bytes from BuildObjb to a temporary folder, loads them
 * CPU-only, and compares groups, box, console text and cache bytes with worked numbers. Exact
 * values reveal the source: the sample triangle's third vertex has x = 1 in the raw file but about
 * 0.99998 once restored from 16-bit words. Order matters within a test, because an ordinary first
 * load creates the cache that later loads read, while a forced raw load ignores it. The failure
 * tests patch single fields of valid byte images.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "assets/TMesh.h"
#include "tests/assets/AssetTestFiles.h"

using oxu::test::BuildObjb;
using oxu::test::ObjbGroup;
using oxu::test::ReadBytes;
using oxu::test::TempFolder;
using oxu::test::WriteBytes;

namespace {

// Three vertices spanning the box (0, 0, -1) .. (2, 4, 1), normals 0, 1, -1 and 2, colours as stored
// in the file (the loader maps c to c x 0.5 + 0.5).
ObjbGroup Triangle() {
  ObjbGroup g;
  // The first two vertices are the box's minimum and maximum corners, so they quantise to the ends
  // of the range. The third lies 1/2, 1/4 and 1/2 of the way along the axes, where truncation
  // shows.
  g.positions = {0, 0, -1, 2, 4, 1, 1, 1, 0};
  g.normals = {0, 1, -1, 2, 0, 0, 0, 0, 0};
  g.colours = {1, -1, 0, 2, 1, 1, 0, 0, 0};
  g.indices = {0, 1, 2};
  return g;
}

// Copies the two bytes out rather than casting the pointer, so any offset works whatever its
// alignment. The caller must keep offset + 2 within the vector, as nothing here checks it.
uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  uint16_t w;
  std::memcpy(&w, bytes.data() + offset, 2);
  return w;
}

// Loads the mesh with its two box lines kept off the test's output.
bool LoadQuietly(TMesh& mesh, const std::string& path, float scale, bool forceRaw, MeshUpload upload) {
  // gtest allows one stdout capture at a time, so this helper must not be called while a test is
  // already capturing stdout. Tests that check the printed text call LoadObjb directly.
  testing::internal::CaptureStdout();
  const bool ok = mesh.LoadObjb(path, scale, forceRaw, upload);
  testing::internal::GetCapturedStdout();
  return ok;
}

// Copies three floats per vertex out of the group's array, so that two meshes can be compared with
// == even though each owns its own storage.
std::vector<float> Positions(const TMesh& mesh, int group = 0) {
  const TMeshGroup& g = mesh.groups[group];
  return std::vector<float>(g.positions.get(), g.positions.get() + 3 * g.vertexCount);
}

// Cache layout of the triangle: 28-byte header, then V and I, 18 bytes of position words, 18 of
// normal words, 9 colour bytes and 12 bytes of indices.
constexpr size_t kPositionWords = 36, kNormalWords = 54, kColourBytes = 72, kCacheIndices = 81, kCacheSize = 93;

}  // namespace

// 12 bytes of header, 8 for a group's two counts, 12 per vertex for each array present and 4 per
// index. The three sizes are therefore 140, 104 and 68 bytes, and the offsets patched by the
// bad-file tests rely on this layout.
TEST(MeshObjbTest, FileSizesFollowTheLayout) {
  EXPECT_EQ(BuildObjb({Triangle()}, true, true).size(), 12u + 8 + 3 * 36 + 3 * 4);
  EXPECT_EQ(BuildObjb({Triangle()}, false, true).size(), 12u + 8 + 3 * 24 + 3 * 4);
  EXPECT_EQ(BuildObjb({Triangle()}, false, false).size(), 12u + 8 + 3 * 12 + 3 * 4);
}

// With no cache on disk, the load reads the raw file, prints its box, writes the cache and then
// holds what the cache would give back. The test checks the cache's bytes first, then the mesh
// against values restored from those bytes.
TEST(MeshObjbTest, FirstLoadWritesTheQuantizedCacheAndYieldsIt) {
  TempFolder dir;
  const std::string path = dir.File("tri.objb");
  WriteBytes(path, BuildObjb({Triangle()}, true, true));
  TMesh mesh;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(mesh.LoadObjb(path, 1.0f, false, MeshUpload::CpuOnly));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("BB: 0, 0, -1, 2, 4, 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find(path + "  => BBMid: 1, 2, 0\n"), std::string::npos) << out;

  const std::vector<uint8_t> cache = ReadBytes(path + "comp");
  // Fixes the total before any word is read, since WordAt and the memcpy below index the vector
  // unchecked.
  ASSERT_EQ(cache.size(), kCacheSize);
  // Positions over the box: the minimum stores 0, the maximum 65535, (1, 1, 0) the truncated share.
  const uint16_t positions[9] = {0, 0, 0, 65535, 65535, 65535, 32767, 16383, 32767};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(WordAt(cache, kPositionWords + 2 * k), positions[k]) << k;
  // Normals as (n + 2) x 65535 / 4.
  const uint16_t normals[4] = {32767, 49151, 16383, 65535};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(WordAt(cache, kNormalWords + 2 * k), normals[k]) << k;
  // Colours: 1 -> 1 -> 255, -1 -> 0, 0 -> 0.5 -> 127, 2 -> 1.5 -> 382, of which the low 8 bits are kept.
  const uint8_t colours[4] = {255, 0, 127, 382 & 0xFF};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(cache[kColourBytes + k], colours[k]) << k;
  int32_t index2;
  // The third index starts at byte 81 + 8 = 89, which is not a multiple of 4, hence a copy instead
  // of an int pointer.
  std::memcpy(&index2, cache.data() + kCacheIndices + 8, 4);
  EXPECT_EQ(index2, 2);

  // The mesh holds the restored words, not the file's values.
  ASSERT_EQ(mesh.groupCount, 1);
  const std::vector<float> p = Positions(mesh);
  EXPECT_FLOAT_EQ(p[3], 2.0f);
  EXPECT_FLOAT_EQ(p[5], 1.0f);
  EXPECT_FLOAT_EQ(p[2], -1.0f);
  // Stored as 32767, the middle x comes back as 32767 / 65535 x 2, about 0.99998. The inequality
  // below would fail if the mesh had kept the raw 1.
  EXPECT_FLOAT_EQ(p[6], 32767.0f / 65535.0f * 2.0f);
  EXPECT_NE(p[6], 1.0f);
  EXPECT_FLOAT_EQ(mesh.groups[0].colours[0], 1.0f);
  EXPECT_FLOAT_EQ(mesh.groups[0].colours[2], 127.0f / 255.0f);
  // Undoes (n + 2) x 65535 / 4: the normal 1 was stored as 49151 and returns as about 0.99998.
  EXPECT_FLOAT_EQ(mesh.groups[0].normals[1], 49151.0f / 65535.0f * 4.0f - 2.0f);
  EXPECT_EQ(mesh.gpuGroups, 1);
  EXPECT_EQ(mesh.groups[0].vao, 0u) << "a CPU-only load creates no GPU objects";
  // Slot 199 lies far beyond the single loaded group, so ids are set for slots that hold no
  // geometry too.
  EXPECT_EQ(mesh.groups[199].id, 199);
}

TEST(MeshObjbTest, LaterLoadsReadOnlyTheCacheAndPrintNothing) {
  TempFolder dir;
  const std::string path = dir.File("tri.objb");
  WriteBytes(path, BuildObjb({Triangle()}, true, true));
  TMesh first;
  ASSERT_TRUE(LoadQuietly(first, path, 1.0f, false, MeshUpload::CpuOnly));
  // With the raw file gone, the second load can succeed only from the cache. Its empty output also
  // shows that the box lines belong to the raw read.
  std::filesystem::remove(path);

  TMesh second;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(second.LoadObjb(path, 1.0f, false, MeshUpload::CpuOnly));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Positions(second), Positions(first));
  EXPECT_FLOAT_EQ(second.bbMax.y, 4.0f);
}

TEST(MeshObjbTest, ForcedRawLoadNeverTouchesTheCache) {
  TempFolder dir;
  const std::string path = dir.File("tri.objb");
  WriteBytes(path, BuildObjb({Triangle()}, true, true));
  {
    // At scale 0.5 the corner (2, 4, 1) becomes (1, 2, 0.5), and the box is that of the scaled
    // mesh: maximum y 2, middle y 1. The exact comparison holds because no quantisation takes
    // part.
    TMesh mesh;
    ASSERT_TRUE(LoadQuietly(mesh, path, 0.5f, true, MeshUpload::CpuOnly));
    EXPECT_FALSE(std::filesystem::exists(path + "comp"));
    EXPECT_EQ(Positions(mesh), (std::vector<float>{0, 0, -0.5f, 1, 2, 0.5f, 0.5f, 0.5f, 0}));
    EXPECT_FLOAT_EQ(mesh.bbMax.y, 2.0f);
    EXPECT_FLOAT_EQ(mesh.bbMid.y, 1.0f);
  }
  // An existing cache (here of another mesh) is neither read nor changed.
  const std::vector<uint8_t> other = {1, 2, 3};
  // Three bytes are too few for a cache header, so this load would notice if it read them. The
  // exact 1 below confirms the raw source, and the final comparison that the bytes were left
  // alone.
  WriteBytes(path + "comp", other);
  TMesh mesh;
  ASSERT_TRUE(LoadQuietly(mesh, path, 1.0f, true, MeshUpload::CpuOnly));
  EXPECT_FLOAT_EQ(mesh.groups[0].positions[6], 1.0f);
  EXPECT_EQ(ReadBytes(path + "comp"), other);
}

TEST(MeshObjbTest, CacheHoldsScaleOneAndALoadAppliesItsOwnScale) {
  TempFolder dir;
  const std::string path = dir.File("tri.objb");
  WriteBytes(path, BuildObjb({Triangle()}, true, true));
  TMesh unit, doubled, doubledAgain;
  testing::internal::CaptureStdout();
  // The load at scale 2 comes first and creates the cache. If its scale leaked into the file, the
  // scale-1 load after it would come out doubled.
  ASSERT_TRUE(doubled.LoadObjb(path, 2.0f, false, MeshUpload::CpuOnly));
  ASSERT_TRUE(unit.LoadObjb(path, 1.0f, false, MeshUpload::CpuOnly));
  ASSERT_TRUE(doubledAgain.LoadObjb(path, 2.0f, false, MeshUpload::CpuOnly));
  testing::internal::GetCapturedStdout();
  const std::vector<float> a = Positions(unit), b = Positions(doubled), c = Positions(doubledAgain);
  for (size_t k = 0; k < a.size(); ++k) {
    // The mesh that wrote the cache must equal twice the one that read it, so the writer's scale
    // is applied to the restored positions as well.
    EXPECT_FLOAT_EQ(b[k], 2 * a[k]) << k;
    EXPECT_EQ(c[k], b[k]) << k;
  }
  EXPECT_FLOAT_EQ(doubled.bbMax.y, 8.0f);
  float cachedMaxY;
  // Byte 20 is the box's maximum y in the header, 4 although the load that wrote it used scale 2.
  // The temporary vector lives until the end of this statement, so the pointer into it stays valid
  // for the copy.
  std::memcpy(&cachedMaxY, ReadBytes(path + "comp").data() + 20, 4);
  EXPECT_EQ(cachedMaxY, 4.0f);
}

TEST(MeshObjbTest, FlatAxisStoresZeroAndRestoresTheMinimum) {
  TempFolder dir;
  const std::string path = dir.File("flat.objb");
  ObjbGroup g = Triangle();
  // Every z is 5, so the box has no extent along z and the usual share (z - min) / extent would
  // divide by zero. Word 0 stands for the minimum, which restores 5 exactly.
  for (int k = 0; k < 3; ++k) g.positions[3 * k + 2] = 5.0f;
  WriteBytes(path, BuildObjb({g}, true, true));
  TMesh mesh;
  ASSERT_TRUE(LoadQuietly(mesh, path, 1.0f, false, MeshUpload::CpuOnly));
  const std::vector<uint8_t> cache = ReadBytes(path + "comp");
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(WordAt(cache, kPositionWords + 2 * (3 * k + 2)), 0) << k;
    EXPECT_EQ(mesh.groups[0].positions[3 * k + 2], 5.0f) << k;
  }
}

TEST(MeshObjbTest, BoxSeedStaysWhereNoVertexPassesIt) {
  TempFolder dir;
  const std::string path = dir.File("far.objb");
  ObjbGroup g = Triangle();
  // All x values lie above 100000, the starting value of the minimum. None of them lowers it, so
  // the box begins at 100000 and not at the smallest x, 200000, while the maximum follows the
  // vertices to 200002.
  for (int k = 0; k < 3; ++k) g.positions[3 * k] = 200000.0f + static_cast<float>(k);
  WriteBytes(path, BuildObjb({g}, false, false));
  TMesh mesh;
  ASSERT_TRUE(LoadQuietly(mesh, path, 1.0f, true, MeshUpload::CpuOnly));
  EXPECT_EQ(mesh.bbMin.x, 100000.0f);
  EXPECT_EQ(mesh.bbMax.x, 200002.0f);
  // Without colour arrays in the file, every colour is 0 x 0.5 + 0.5.
  EXPECT_EQ(mesh.groups[0].colours[4], 0.5f);
  EXPECT_EQ(mesh.groups[0].normals[4], 0.0f);
}

TEST(MeshObjbTest, DamagedCacheIsReportedAndRebuilt) {
  TempFolder dir;
  const std::string path = dir.File("tri.objb");
  WriteBytes(path, BuildObjb({Triangle()}, true, true));
  // Forty bytes are enough for the 28-byte header, so the length alone does not give the damage
  // away, but the group count reads as -1. The load must name the cache on stderr, still succeed
  // from the raw file, and leave a full 93-byte cache.
  WriteBytes(path + "comp", std::vector<uint8_t>(40, 0xFF));
  TMesh mesh;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(mesh.LoadObjb(path, 1.0f, false, MeshUpload::CpuOnly));
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_NE(err.find(path + "comp"), std::string::npos) << err;
  EXPECT_EQ(ReadBytes(path + "comp").size(), kCacheSize);
  EXPECT_EQ(mesh.groupCount, 1);
}

TEST(MeshObjbTest, FailedCacheWriteKeepsTheRawRead) {
  TempFolder dir;
  const std::string path = dir.File("tri.objb");
  WriteBytes(path, BuildObjb({Triangle()}, true, true));
  // A folder in the cache's place can be neither read as a cache nor replaced by one.
  std::filesystem::create_directory(path + "comp");
  TMesh mesh;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(mesh.LoadObjb(path, 1.0f, false, MeshUpload::CpuOnly));
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_NE(err.find("keeping the mesh as read"), std::string::npos) << err;
  // Since no cache could be written, the mesh keeps exactly 1 here instead of the restored
  // 0.99998.
  EXPECT_EQ(mesh.groups[0].positions[6], 1.0f) << "full-precision raw value";
  EXPECT_TRUE(std::filesystem::is_directory(path + "comp"));
  // A failed write must clean up after itself: no entry in the folder may have .tmp in its path.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "temporary left behind: " << entry.path();
  }
}

TEST(MeshObjbTest, TwoThreadsLoadingOnePathAgree) {
  TempFolder dir;
  ObjbGroup big;
  for (int k = 0; k < 3000; ++k) {
    big.positions.insert(big.positions.end(), {static_cast<float>(k) * 0.37f, static_cast<float>(k % 17), -static_cast<float>(k % 5)});
    big.normals.insert(big.normals.end(), {0.5f, -0.25f, 1});
    big.colours.insert(big.colours.end(), {0.1f, 0.2f, -0.3f});
    big.indices.push_back(k);
  }
  for (int round = 0; round < 8; ++round) {
    const std::string path = dir.File("race" + std::to_string(round) + ".objb");
    // A new path each round means both threads start without a cache, so they may both read the
    // raw file and write the same cache, or one may find the other's.
    WriteBytes(path, BuildObjb({big, big}, true, true));
    TMesh a, b;
    bool okA = false, okB = false;
    // Stdout capture covers the whole process, so it starts before the threads and ends after both
    // have been joined. The joins also make okA, okB and the meshes ready to read.
    testing::internal::CaptureStdout();
    std::thread ta([&] { okA = a.LoadObjb(path, 1.0f, false, MeshUpload::CpuOnly); });
    std::thread tb([&] { okB = b.LoadObjb(path, 3.0f, false, MeshUpload::CpuOnly); });
    ta.join();
    tb.join();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(okA && okB);
    const std::vector<float> pa = Positions(a, 1), pb = Positions(b, 1);
    ASSERT_EQ(pa.size(), pb.size());
    // Holds only if both threads end up with quantised values. Along x a step is about 1109.63 /
    // 65535 = 0.017, so a mesh left with raw positions would differ far beyond float tolerance.
    for (size_t k = 0; k < pa.size(); ++k) ASSERT_FLOAT_EQ(pb[k], 3 * pa[k]) << round << " " << k;
    TMesh cached;
    // Reads the cache directly, with no scale argument, so it must equal the scale-1 mesh bit for
    // bit, whichever thread wrote the file last.
    ASSERT_TRUE(cached.LoadObjbCompressed(path + "comp", MeshUpload::CpuOnly));
    EXPECT_EQ(Positions(cached, 1), pa);
  }
}

TEST(MeshObjbTest, SaveWritesOnlyTheVerticesItsIndicesUse) {
  TempFolder dir;
  ObjbGroup g;
  for (int k = 0; k < 20; ++k) {
    g.positions.insert(g.positions.end(), {static_cast<float>(k), 0, 0});
    g.normals.insert(g.normals.end(), {0.25f, 0.5f, 0});
    g.colours.insert(g.colours.end(), {0, 0, 0});
  }
  // The lowest index is 10 and the highest 19. Saving writes that whole span of 10 vertices,
  // including 14 to 18 which no index names, and subtracts 10 from each index, giving 0, 1, 2, 2,
  // 3, 9.
  g.indices = {10, 11, 12, 12, 13, 19};
  const std::string path = dir.File("in.objb");
  WriteBytes(path, BuildObjb({g}, true, true));
  TMesh mesh;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(mesh.LoadObjb(path, 1.0f, true, MeshUpload::CpuOnly));
  // Vertex 15 becomes vertex 15 - 10 = 5 in the saved file, where the checks below look for this
  // value in place of the normal's z of 0.
  mesh.groups[0].vertexValues[15] = 0.75f;
  mesh.groups[0].model = TMat4::Translate(TVec3(0, 1, 0));
  ASSERT_TRUE(mesh.SaveObjb(dir.File("out.objb"), true, true));
  EXPECT_EQ(ReadBytes(dir.File("out.objb")).size(), 12u + 8 + 10 * 36 + 6 * 4);
  TMesh saved;
  ASSERT_TRUE(saved.LoadObjb(dir.File("out.objb"), 1.0f, true, MeshUpload::CpuOnly));
  testing::internal::GetCapturedStdout();
  const TMeshGroup& s = saved.groups[0];
  ASSERT_EQ(s.vertexCount, 10);
  EXPECT_EQ(std::vector<int32_t>(s.indices.get(), s.indices.get() + 6), (std::vector<int32_t>{0, 1, 2, 2, 3, 9}));
  EXPECT_EQ(s.positions[0], 10.0f);
  EXPECT_EQ(s.positions[1], 1.0f) << "moved by the group's model matrix";
  EXPECT_EQ(s.normals[3 * 5 + 2], 0.75f) << "the vertex value travels in the normal's z";
  EXPECT_EQ(s.normals[3 * 5 + 1], 0.5f);
}

// Every bad file fails with one line naming the file and the fault, and leaves no groups.
struct BadMesh {
  const char* name;
  std::vector<uint8_t> bytes;
  // A part of the expected message, searched for anywhere in the error line.
  const char* reason;
};

// Takes the bytes by value and returns the patched copy, so the shared good image stays whole for
// the other cases. The offset must leave room for four bytes.
std::vector<uint8_t> WithInt(std::vector<uint8_t> bytes, size_t offset, int32_t value) {
  std::memcpy(bytes.data() + offset, &value, 4);
  return bytes;
}

std::vector<uint8_t> WithFloat(std::vector<uint8_t> bytes, size_t offset, float value) {
  std::memcpy(bytes.data() + offset, &value, 4);
  return bytes;
}

// The cut must not exceed the size, or the unsigned subtraction would wrap to a huge length.
std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t cut) {
  bytes.resize(bytes.size() - cut);
  return bytes;
}

class MeshObjbBadFileTest : public testing::TestWithParam<BadMesh> {};

TEST_P(MeshObjbBadFileTest, FailsWithOneLineAndNoGroups) {
  TempFolder dir;
  const std::string path = dir.File("bad.objb");
  WriteBytes(path, GetParam().bytes);
  TMesh mesh;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  // The raw read is forced, so a cache plays no part and the single line on stderr can only
  // concern the file itself.
  EXPECT_FALSE(mesh.LoadObjb(path, 1.0f, true, MeshUpload::CpuOnly));
  testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find(path), std::string::npos) << err;
  EXPECT_NE(err.find(GetParam().reason), std::string::npos) << err;
  EXPECT_EQ(mesh.groupCount, 0);
  EXPECT_FALSE(mesh.groups[0].positions);
}

// The 140-byte image that the cases below damage: group count at byte 0, vertex count at 12, index
// count at 16 and the three indices in the last 12 bytes.
const std::vector<uint8_t> kGood = BuildObjb({Triangle()}, true, true);

// The huge counts need sums wider than 32 bits: 1000000000 vertices x 36 bytes + 3 indices x 4 =
// 36000000012, which the message must show in full. An index equal to the vertex count, 3, is
// already out of range.
INSTANTIATE_TEST_SUITE_P(
    Table, MeshObjbBadFileTest,
    testing::Values(BadMesh{"Empty", {}, "shorter than the 12-byte header"},
                    BadMesh{"HeaderCut", std::vector<uint8_t>(kGood.begin(), kGood.begin() + 8), "12-byte header"},
                    BadMesh{"TooManyGroups", WithInt(kGood, 0, 201), "holds 201 groups"},
                    BadMesh{"NegativeGroups", WithInt(kGood, 0, -1), "holds -1 groups"},
                    BadMesh{"MissingGroup", WithInt(kGood, 0, 2), "group 1: file ends"},
                    BadMesh{"NegativeVertices", WithInt(kGood, 12, -3), "negative count"},
                    BadMesh{"HugeVertexCount", WithInt(kGood, 12, 1000000000), "need 36000000012 bytes"},
                    BadMesh{"HugeIndexCount", WithInt(kGood, 16, 0x7FFFFFFF), "indices need"},
                    BadMesh{"IndicesCut", Truncated(kGood, 4), "need"},
                    BadMesh{"IndexPastVertices", WithInt(kGood, kGood.size() - 4, 3), "index 3 at entry 2 outside its 3"},
                    BadMesh{"NegativeIndex", WithInt(kGood, kGood.size() - 8, -1), "index -1 at entry 1"}),
    [](const testing::TestParamInfo<BadMesh>& info) { return std::string(info.param.name); });

TEST(MeshObjbTest, MissingFileFailsWithOneLine) {
  TempFolder dir;
  TMesh mesh;
  testing::internal::CaptureStderr();
  // The raw read is not forced here, so both files are looked for. The message must name the
  // .objb, and the failed load must not leave a cache behind.
  EXPECT_FALSE(mesh.LoadObjb(dir.File("none.objb"), 1.0f, false, MeshUpload::CpuOnly));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(dir.File("none.objb") + ": cannot be opened (No such file or directory)"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("none.objbcomp")));
}

TEST(MeshObjbTest, BadCacheBytesAreRejected) {
  TMesh good;
  testing::internal::CaptureStdout();
  // Builds a valid cache image in memory, without touching the disk, as the base for the damaged
  // copies.
  ASSERT_TRUE(good.ReadObjbBytes(kGood.data(), kGood.size(), "tri", 1.0f));
  testing::internal::GetCapturedStdout();
  const std::vector<uint8_t> cache = good.BuildCacheBytes();
  ASSERT_EQ(cache.size(), kCacheSize);
  // A vertex takes 15 bytes in the cache, so a count of 100 needs 100 x 15 + 12 = 1512 bytes where
  // only 57 follow the counts. In the last case both z limits are finite, but their difference,
  // 6e38, overflows a float.
  const struct {
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {{std::vector<uint8_t>(cache.begin(), cache.begin() + 27), "28-byte header"},
               {WithInt(cache, 0, 300), "holds 300 groups"},
               {WithInt(cache, 28, 100), "need"},
               {Truncated(cache, 1), "need"},
               {WithInt(cache, kCacheIndices + 4, 7), "index 7"},
               // The box: minimum x, y, z at bytes 4, 8, 12, maximum at 16, 20, 24.
               {WithFloat(cache, 4, std::nanf("")), "its box (nan, 0, -1) to (2, 4, 1) is not finite"},
               {WithFloat(cache, 20, INFINITY), "is not finite"},
               {WithFloat(WithFloat(cache, 12, -3e38f), 24, 3e38f), "is not finite"}};
  for (const auto& c : cases) {
    TMesh mesh;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mesh.ReadCacheBytes(c.bytes.data(), c.bytes.size(), "cachefile"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cachefile: "), std::string::npos) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(mesh.groupCount, 0);
  }
}

TEST(MeshObjbTest, CacheWithABoxThatIsNotFiniteIsReportedAndTheMeshReadFromItsFile) {
  TempFolder dir;
  const std::string path = dir.File("tri.objb");
  WriteBytes(path, BuildObjb({Triangle()}, true, true));
  TMesh first;
  ASSERT_TRUE(LoadQuietly(first, path, 1.0f, false, MeshUpload::CpuOnly));
  const std::vector<uint8_t> good = ReadBytes(path + "comp");
  ASSERT_EQ(good.size(), kCacheSize);
  // Byte 16 is the box's maximum x. Counts, sizes and indices all stay valid, so only the check of
  // the box can reject this cache.
  WriteBytes(path + "comp", WithFloat(good, 16, std::nanf("")));

  TMesh mesh;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(mesh.LoadObjb(path, 1.0f, false, MeshUpload::CpuOnly));
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(err.find("Mesh: " + path + "comp: its box (0, 0, -1) to (nan, 4, 1) is not finite"), std::string::npos) << err;
  EXPECT_NE(out.find("BB: 0, 0, -1, 2, 4, 1\n"), std::string::npos) << "the raw file is read: " << out;
  // Rebuilding from the same raw file gives the same bytes, so the repaired cache can be compared
  // with the first one whole.
  EXPECT_EQ(ReadBytes(path + "comp"), good) << "the cache is written anew";
  ASSERT_EQ(mesh.groupCount, 1);
  EXPECT_EQ(mesh.bbMax.x, 2.0f);
  EXPECT_EQ(Positions(mesh), Positions(first));
}

TEST(MeshObjbTest, MeshWhoseBoxIsNotFiniteIsKeptAsReadWithoutACache) {
  TempFolder dir;
  const std::string path = dir.File("far.objb");
  // Finite positions whose extent along x overflows.
  ObjbGroup far = Triangle();
  // Each value fits a float, whose limit is about 3.4e38, but the extent of 6e38 becomes infinite
  // and positions can no longer be stored as shares of it. The load still succeeds, with the raw
  // values and no cache.
  far.positions[0] = -3e38f;
  far.positions[3] = 3e38f;
  WriteBytes(path, BuildObjb({far}, true, true));
  TMesh mesh;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(mesh.LoadObjb(path, 1.0f, false, MeshUpload::CpuOnly));
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_NE(err.find("Mesh cache: " + path + "comp: not written: the box (-3e+38, 0, -1) to (3e+38, 4, 1) is not finite"),
            std::string::npos)
      << err;
  EXPECT_FALSE(std::filesystem::exists(path + "comp"));
  ASSERT_EQ(mesh.groupCount, 1);
  EXPECT_EQ(mesh.groups[0].positions[6], 1.0f) << "full-precision raw value";
}
