/*
 * Builds a private runtime tree in a temporary directory by walking the shared one. The
 * constructor turns the requested names into normalised paths relative to the root, and Fill then
 * decides entry by entry whether to skip, copy, descend or link. The owned folders are made last,
 * in the constructor. Links carry the path as iterated, so runtimeBin has to be absolute for them
 * to resolve from inside the new tree.
 */
#include "tests/support/ScratchRuntime.h"

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

namespace oxu::test {

namespace {

// Paths here are relative to the runtime root and normalised, since Fill compares them by
// equality.
struct Layout {
  std::vector<fs::path> own;     // made empty
  std::vector<fs::path> copied;  // copied whole
  std::vector<fs::path> leftOut;  // neither linked nor made
};

// True when `path` lies below `folder`, component by component.
bool LiesBelow(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
    if (p == path.end() || *p != *f) return false;
  // A path equal to the folder is not below it. By components, "c/temp/2.fps" is below "c/temp",
  // but "c/walkers2" is not below "c/walkers".
  return p != path.end();
}

bool Named(const std::vector<fs::path>& list, const fs::path& path) {
  return std::find(list.begin(), list.end(), path) != list.end();
}

// Fills `mine` from `shared`, the folder `relative` of the two trees.
void Fill(const fs::path& shared, const fs::path& mine, const fs::path& relative, const Layout& layout) {
  for (const fs::directory_entry& entry : fs::directory_iterator(shared)) {
    const fs::path path = relative / entry.path().filename();
    const fs::path target = mine / entry.path().filename();
    if (Named(layout.own, path) || Named(layout.leftOut, path)) continue;
    if (Named(layout.copied, path)) {
      // Links inside a copied folder stay links, so a relative one names the copy beside it.
      fs::copy(entry.path(), target, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      continue;
    }
    // A folder with a named entry anywhere beneath it can't be linked whole, or the change would
    // land in the shared tree.
    const auto below = [&path](const fs::path& named) { return LiesBelow(named, path); };
    if (entry.is_directory() && (std::any_of(layout.own.begin(), layout.own.end(), below) ||
                                 std::any_of(layout.copied.begin(), layout.copied.end(), below) ||
                                 std::any_of(layout.leftOut.begin(), layout.leftOut.end(), below))) {
      fs::create_directory(target);
      Fill(entry.path(), target, path, layout);
    } else if (entry.is_directory()) {
      fs::create_directory_symlink(entry.path(), target);
    } else {
      fs::create_symlink(entry.path(), target);
    }
  }
}

}  // namespace

ScratchRuntime::ScratchRuntime(const fs::path& runtimeBin, const std::vector<std::string>& own,
                               const std::vector<std::string>& copied, const std::vector<std::string>& leftOut) {
  Layout layout;
  layout.own.push_back("bin");
  for (const std::string& name : own) layout.own.push_back(fs::path(name).lexically_normal());
  for (const std::string& name : copied) layout.copied.push_back(fs::path(name).lexically_normal());
  for (const std::string& name : leftOut) layout.leftOut.push_back(fs::path(name).lexically_normal());
  Fill(runtimeBin.parent_path(), dir_.Path(), fs::path(), layout);
  // Fill skips owned entries, and this also makes those the shared tree lacks, parents included.
  for (const fs::path& folder : layout.own) fs::create_directories(dir_.Path() / folder);
}

}  // namespace oxu::test
