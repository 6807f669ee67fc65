// Helpers of the asset tests: a fresh temporary folder per test, small fixture files written into
// it, and little-endian builders of the binary layouts.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/BinaryReader.h"

namespace oxu::test {

// Owns its folder: the files in it last as long as the object, and a copy would remove the same
// folder when it ends.
class TempFolder {
 public:
  TempFolder() {
    // Shared by all folders of the process, so two in the same test get different names; the
    // process id separates test programs running at once.
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "assets";
    for (char& c : name) {
      // Parameterised tests have slashes in their names, which would otherwise turn into nested
      // folders.
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() /
            ("oxu_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // A process id can be reused, so leftovers of an earlier run under the same name are cleared
    // first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Binary mode writes line ends exactly as given, so the file has the same size on each platform.
inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  oxu::ReadWholeFile(path, bytes, nullptr);
  return bytes;
}

// One group of an ".objb" fixture.
struct ObjbGroup {
  std::vector<float> positions, normals, colours;
  std::vector<int32_t> indices;
};

// Writes the group count and the two flags, then for each group its vertex count, index count and
// arrays. The colour flag precedes the normal flag, yet the normals precede the colours in the
// data.
inline std::vector<uint8_t> BuildObjb(const std::vector<ObjbGroup>& groups, bool colours, bool normals) {
  oxu::BinaryWriter out;
  out.Write<int32_t>(static_cast<int32_t>(groups.size()));
  out.Write<int32_t>(colours ? 1 : 0);
  out.Write<int32_t>(normals ? 1 : 0);
  for (const ObjbGroup& g : groups) {
    // Three floats make one vertex, so 9 positions are counted as 3.
    out.Write<int32_t>(static_cast<int32_t>(g.positions.size() / 3));
    out.Write<int32_t>(static_cast<int32_t>(g.indices.size()));
    out.WriteArray(g.positions.data(), g.positions.size());
    // The flag alone decides whether the array is written, and its length is not compared with the
    // vertex count, so a fixture must supply matching sizes itself.
    if (normals) out.WriteArray(g.normals.data(), g.normals.size());
    if (colours) out.WriteArray(g.colours.data(), g.colours.size());
    out.WriteArray(g.indices.data(), g.indices.size());
  }
  return out.Bytes();
}

}  // namespace oxu::test
