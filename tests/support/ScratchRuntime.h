// A runtime tree of its own for a program-level test: bin/ to run in, the folders named in `own`
// created empty, and every other folder of the shared runtime tree linked. A test that lets the program
// write into one of its folders (drive C, resources/) runs here, so tests run side by side never see
// each other's files half written.
#pragma once
#include <filesystem>
#include <initializer_list>
#include <string>

#include "tests/support/TempDir.h"

namespace oxu::test {

class ScratchRuntime {
 public:
  // `runtimeBin` is the shared tree's bin/ folder.
  ScratchRuntime(const std::filesystem::path& runtimeBin, std::initializer_list<std::string> own);

  std::filesystem::path Root() const { return dir_.Path(); }
  std::filesystem::path Bin() const { return dir_.Path() / "bin"; }

 private:
  TempDir dir_;
};

}  // namespace oxu::test
