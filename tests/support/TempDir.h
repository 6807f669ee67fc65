// A scratch directory for one test: created under the system's temporary folder with a unique name,
// removed with everything in it when the object goes out of scope. Tests write their own small
// fixture files into it.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace oxu::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The full path of a file in the directory, as text.
  std::string File(std::string_view name) const;
  // Writes bytes to a file in the directory and returns its full path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace oxu::test
