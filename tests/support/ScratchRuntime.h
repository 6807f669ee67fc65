// A runtime tree of its own for a program-level test: bin/ to run in, the folders named in `own`
// created empty, the files and folders named in `copied` copied from the shared runtime tree, and
// every other entry of the shared tree linked. Names are paths under the runtime root and may be
// nested ("c/walkers2", "c/temp/2.fps"): every folder on the way to one is a folder of its own whose
// other entries are linked. Entries named in `leftOut` are neither linked nor made: the tree lacks
// them (a file a scene draws, so that its picture can be seen without it). A test that lets the
// program write into the tree (drive C, resources/, a frame-rate log) runs here with what it writes
// owned or copied, so the shared tree stays as the generator made it, for tests run side by side and
// for playing afterwards. (A linked file is no shelter: a program that opens it for writing writes
// through the link.)
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace oxu::test {

class ScratchRuntime {
 public:
  // `runtimeBin` is the shared tree's bin/ folder.
  ScratchRuntime(const std::filesystem::path& runtimeBin, const std::vector<std::string>& own,
                 const std::vector<std::string>& copied = {}, const std::vector<std::string>& leftOut = {});

  std::filesystem::path Root() const { return dir_.Path(); }
  std::filesystem::path Bin() const { return dir_.Path() / "bin"; }

 private:
  TempDir dir_;
};

}  // namespace oxu::test
