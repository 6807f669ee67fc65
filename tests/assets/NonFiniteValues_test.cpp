// Every reader of the system's data files by every kind of value that is not finite: a not-a-number,
// +inf and -inf (stored as such in the binary files, written as "nan", "inf" and "-inf" in the text
// files) and, in the text files, a number beyond the float range. Each reader refuses the file with
// one line naming it and is left as a missing file leaves it. The writers of the quantized forms
// write nothing from a box that is not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "assets/BinaryReader.h"
#include "assets/ParticleComputeShader.h"
#include "assets/RouterCollection.h"
#include "assets/TMesh.h"
#include "assets/TPointCloud.h"
#include "assets/TextureObject.h"
#include "platform/Paths.h"
#include "tests/assets/AssetTestFiles.h"
#include "tests/support/GLTestContext.h"

using oxu::test::BuildObjb;
using oxu::test::ObjbGroup;
using oxu::test::TempFolder;
using oxu::test::WriteBytes;
using oxu::test::WriteText;

namespace {

struct BadValue {
  const char* name;
  float value;       // as stored in a binary file
  const char* text;  // as written in a text file
  bool binary;       // a binary float can hold it (a number beyond the range exists only as text)
};

const BadValue kBadValues[] = {
    {"NaN", NAN, "nan", true},
    {"+inf", INFINITY, "inf", true},
    {"-inf", -INFINITY, "-inf", true},
    {"beyond the float range", 0, "1e999", false},
};

// What a reader holds after a load, as text, so a refused file can be compared with a missing one.
using Load = std::function<std::string(const std::string& file, bool* loaded)>;

struct Reader {
  const char* name;
  bool text;
  const char* fileName;
  std::function<void(const std::string& file, const BadValue& bad)> write;
  Load load;
  std::string reason;  // the line after "<file>: "
};

std::string CloudState(const TPointCloud& c) {
  return "count " + std::to_string(c.count) + (c.points ? " points" : "") + " box " + std::to_string(c.bbMin.x) + " " +
         std::to_string(c.bbMax.x);
}

std::string MeshState(const TMesh& m) {
  return "groups " + std::to_string(m.groupCount) + " obj " + std::to_string(m.objLoaded) + " vertices " +
         std::to_string(m.vertices.size()) + " positions " + std::to_string(m.filePositions.size());
}

std::vector<uint8_t> CloudBytes(float bad) {
  // Three points; point 1's x is the bad value.
  std::vector<float> points = {0, 0, 0, 1, 1, 2, 3, 1, 2, 2, 2, 1};
  points[4] = bad;
  oxu::BinaryWriter out;
  out.Write<int32_t>(3);
  out.WriteArray(points.data(), points.size());
  const std::vector<float> colours(9, 0.5f);
  out.WriteArray(colours.data(), colours.size());
  return out.Bytes();
}

const std::vector<Reader>& Readers() {
  static const std::vector<Reader> readers = {
      {"raw point cloud", false, "town.ascb",
       [](const std::string& file, const BadValue& bad) { WriteBytes(file, CloudBytes(bad.value)); },
       [](const std::string& file, bool* loaded) {
         TPointCloud cloud;
         *loaded = cloud.Load(file);
         return CloudState(cloud);
       },
       "point 1 holds a value that is not finite"},
      {"text point list", true, "town.txt",
       [](const std::string& file, const BadValue& bad) {
         WriteText(file, "3\n0 0 0 1\n1 " + std::string(bad.text) + " 2 3\n2 2 2 1\n");
       },
       [](const std::string& file, bool* loaded) {
         TPointCloud cloud;
         *loaded = cloud.LoadText(file);
         return CloudState(cloud);
       },
       "line 3: point 1: \""},
      {"raw mesh", false, "mesh.objb",
       [](const std::string& file, const BadValue& bad) {
         ObjbGroup g;
         g.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
         g.positions[7] = bad.value;  // vertex 2's y
         g.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
         g.colours = {1, 1, 1, 1, 1, 1, 1, 1, 1};
         g.indices = {0, 1, 2};
         WriteBytes(file, BuildObjb({g}, true, true));
       },
       [](const std::string& file, bool* loaded) {
         TMesh mesh;
         *loaded = mesh.LoadObjb(file, 1.0f, false, MeshUpload::CpuOnly);
         EXPECT_FALSE(std::filesystem::exists(file + "comp")) << "no cache from a refused file";
         return MeshState(mesh);
       },
       "group 0: the position of vertex 2 holds a value that is not finite"},
      {"OBJ text", true, "mesh.obj",
       [](const std::string& file, const BadValue& bad) {
         WriteText(file, "o a\nv 0 0 0\nv 1 0 " + std::string(bad.text) + "\nv 0 1 0\nf 1 2 3\n");
       },
       [](const std::string& file, bool* loaded) {
         TMesh mesh;
         *loaded = mesh.LoadObj(file, true, MeshUpload::CpuOnly);
         return MeshState(mesh);
       },
       "line 3: number 3 of its v statement, \""},
      {"particle source OBJ text", true, "lines.obj",
       [](const std::string& file, const BadValue& bad) {
         WriteText(file, "v 0 0 0\nv 1 " + std::string(bad.text) + " 0\nv 0 1 0\nf 1//1 2//1 3//1 f\n");
       },
       [](const std::string& file, bool* loaded) {
         TextureObject source;
         *loaded = source.LoadObjText(file, 8, 8, 2, 4, TVector(1, 1, 1));
         int drawn = 0;
         for (int k = 0; k < 4 * 64; ++k) drawn += source.positions[static_cast<size_t>(k)] != 0.0f;
         return "texels " + std::to_string(drawn);
       },
       "line 2: vertex 2: \""},
      {"router collection", false, "routers.bin",
       [](const std::string& file, const BadValue& bad) {
         oxu::BinaryWriter out;
         out.Write<int32_t>(1);
         out.Write<int32_t>(50);
         for (int i = 0; i < 100; ++i) {
           const float p[3] = {static_cast<float>(i % 50), i == 2 ? bad.value : 0.0f, 1.0f};
           out.WriteArray(p, 3);
         }
         WriteBytes(file, out.Bytes());
       },
       [](const std::string& file, bool* loaded) {
         RouterCollection routers;
         const std::vector<uint8_t> bytes = oxu::test::ReadBytes(file);
         *loaded = !bytes.empty() && routers.LoadBytes(bytes.data(), bytes.size(), file);
         return "routers " + std::to_string(routers.pathCurves.size()) + " " + std::to_string(routers.valueCurves.size());
       },
       "router 0: point 2 of its path curve holds a value that is not finite"},
      {"velocity field", false, "velocity.dat",
       [](const std::string& file, const BadValue& bad) {
         std::vector<float> texels(ParticleComputeShader::kVelocityFileBytes / 4, 0.25f);
         texels[3 * 5 + 1] = bad.value;  // texel 5's y
         std::vector<uint8_t> bytes(texels.size() * 4);
         std::memcpy(bytes.data(), texels.data(), bytes.size());
         WriteBytes(file, bytes);
       },
       [](const std::string& file, bool* loaded) {
         ParticleComputeShader fields;
         fields.LoadVolumes(file, file + ".none");
         *loaded = fields.curlTexture != 0;
         return "curl " + std::to_string(fields.curlTexture);
       },
       "texel 5 holds a value that is not finite; velocity field left unset"},
      {"Voronoi map", false, "voronoimap.bin",
       [](const std::string& file, const BadValue& bad) {
         oxu::BinaryWriter out;
         out.Write<int32_t>(4);
         out.Write<int32_t>(3);
         std::vector<float> values(12, 100.0f);
         values[7] = bad.value;
         out.WriteArray(values.data(), values.size());
         WriteBytes(file, out.Bytes());
       },
       [](const std::string& file, bool* loaded) {
         ParticleComputeShader fields;
         fields.LoadVolumes(file + ".none", file);
         *loaded = fields.voronoiTexture != 0;
         return "voronoi " + std::to_string(fields.voronoiTexture);
       },
       "value 7 holds a value that is not finite; Voronoi map left unset"},
  };
  return readers;
}

// GL, so that a reader which wrongly takes a field file uploads it instead of crashing.
class NonFiniteValuesTest : public oxu::test::GLTest {};

TEST_F(NonFiniteValuesTest, EveryReaderRefusesTheFileAsItDoesAMissingOne) {
  for (const Reader& reader : Readers()) {
    TempFolder dir;
    const std::string file = dir.File(reader.fileName);
    bool loaded = true;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::string missing = reader.load(dir.File("none"), &loaded);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    for (const BadValue& bad : kBadValues) {
      if (!bad.binary && !reader.text) continue;
      SCOPED_TRACE(testing::Message() << reader.name << " x " << bad.name);
      reader.write(file, bad);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const std::string state = reader.load(file, &loaded);
      const std::string err = testing::internal::GetCapturedStderr();
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_FALSE(loaded);
      EXPECT_EQ(state, missing) << "left as a missing file leaves it";
      // The field files report on standard output, the other readers on standard error: one line
      // that names the file and the fault.
      const std::string& lines = reader.load == nullptr || err.empty() ? out : err;
      const size_t at = lines.find(reader.reason);
      ASSERT_NE(at, std::string::npos) << lines;
      const size_t start = lines.rfind('\n', at) == std::string::npos ? 0 : lines.rfind('\n', at) + 1;
      EXPECT_NE(lines.substr(start, at - start).find(file), std::string::npos) << lines;
      std::filesystem::remove(file + "comp");
    }
  }
}

TEST(NonFiniteValues, QuantizedCloudIsNotWrittenFromABoxOrPointThatIsNotFinite) {
  TempFolder dir;
  const std::string path = dir.File("town.ascbb");
  WriteBytes(path + "comp", {1, 2, 3});  // an earlier quantized file, kept when a save is refused
  const struct {
    const char* name;
    float boxMaxX;
    float pointX;
    int32_t count;
    const char* reason;
  } cases[] = {
      {"box not finite", INFINITY, 0.5f, 2, "the box (0, 0, 0) to (inf, 1, 1) is not finite"},
      {"extent overflows", 3e38f, 0.5f, 2, "the box (-3e+38, 0, 0) to (3e+38, 1, 1) is not finite"},
      {"point not finite", 1, NAN, 2, "point 1 holds a value that is not finite"},
      {"no points", 1, 0.5f, 0, "the cloud holds no points"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPointCloud cloud;
    cloud.count = c.count;
    cloud.points = std::make_unique<float[]>(8);
    const float points[8] = {0, 0, 0, 1, c.pointX, 1, 1, 1};
    std::memcpy(cloud.points.get(), points, sizeof points);
    cloud.bbMin = TVector(c.boxMaxX == 3e38f ? -3e38f : 0, 0, 0);
    cloud.bbMax = TVector(c.boxMaxX, 1, 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cloud.SaveCompressed(path));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Point cloud save: " + path + "comp: not written: " + c.reason), std::string::npos) << err;
    EXPECT_EQ(oxu::test::ReadBytes(path + "comp"), (std::vector<uint8_t>{1, 2, 3}));
  }
}

}  // namespace
