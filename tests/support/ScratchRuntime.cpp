#include "tests/support/ScratchRuntime.h"

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

namespace oxu::test {

ScratchRuntime::ScratchRuntime(const fs::path& runtimeBin, std::initializer_list<std::string> own) {
  const std::vector<std::string> owned(own);
  fs::create_directories(dir_.Path() / "bin");
  for (const std::string& name : owned) fs::create_directories(dir_.Path() / name);
  for (const fs::directory_entry& entry : fs::directory_iterator(runtimeBin.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name == "bin" || std::find(owned.begin(), owned.end(), name) != owned.end()) continue;
    if (entry.is_directory())
      fs::create_directory_symlink(entry.path(), dir_.Path() / name);
    else
      fs::create_symlink(entry.path(), dir_.Path() / name);
  }
}

}  // namespace oxu::test
