/*
 * Checks the directory listing against real files in a temporary folder: which names a wildcard
 * pattern picks, in what order, what gets printed and what path each entry carries. The fixture
 * fills a fresh folder before each test, and its List helper compares the printed lines with the
 * returned entries, so a test that calls it checks the output as well. The last test lists the
 * root of drive C instead, which depends on the working directory, so it changes that directory
 * and puts it back.
 */
#include "tools/DirectoryListing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class DirectoryListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "!read.me" and "-dash" sort before "." by their bytes: the dot entries still come first.
    for (const char* name : {"b.txt", "A.dat", "c", "notes.TXT", "!read.me", "-dash"}) std::ofstream(dir.Path() / name) << "x";
    fs::create_directory(dir.Path() / "Sub");
  }

  // Lists and returns the names, checking that exactly those were printed, one a line.
  std::vector<std::string> List(const std::string& pattern, const std::string& prefix, std::vector<DirEntry>& list) {
    oxu::test::StdoutCapture capture;
    ListDirectory(pattern, prefix, list);
    const std::string printed = capture.Stop();
    std::vector<std::string> names;
    std::string expectedOutput;
    for (const DirEntry& e : list) {
      names.push_back(e.name);
      expectedOutput += e.name + "\n";
      EXPECT_EQ(e.path, prefix + e.name);
    }
    EXPECT_EQ(printed, expectedOutput);
    return names;
  }

  std::string Root() const { return dir.Path().string(); }

  oxu::test::TempDir dir;
};

TEST_F(DirectoryListingTest, PatternsChooseTheEntriesInTheirFixedOrder) {
  using Names = std::vector<std::string>;
  // Order is the dot entries, then the names without regard to case, so "Sub" comes last. "*.*"
  // also takes names without a dot, such as "c", but "?.*" does not; it takes "..", whose first
  // dot fills the "?", and not ".", which is too short.
  const std::pair<std::string, Names> cases[] = {
      {"/*.*", {".", "..", "!read.me", "-dash", "A.dat", "b.txt", "c", "notes.TXT", "Sub"}},
      {"/*", {".", "..", "!read.me", "-dash", "A.dat", "b.txt", "c", "notes.TXT", "Sub"}},
      {"\\*.*", {".", "..", "!read.me", "-dash", "A.dat", "b.txt", "c", "notes.TXT", "Sub"}},
      {"/*.txt", {"b.txt", "notes.TXT"}},
      {"/?.*", {"..", "A.dat", "b.txt"}},
      {"/s*", {"Sub"}},
      {"/c", {"c"}},
      {"/*.none", {}},
  };
  for (const auto& [suffix, expected] : cases) {
    SCOPED_TRACE(suffix);
    std::vector<DirEntry> list;
    EXPECT_EQ(List(Root() + suffix, "pre\\", list), expected);
  }
}

TEST_F(DirectoryListingTest, EntriesKnowDirectoriesAndJoinThePrefixAsGiven) {
  std::vector<DirEntry> list;
  List(Root() + "/*.*", "c:\\x", list);
  ASSERT_EQ(list.size(), 9u);
  for (const DirEntry& e : list) {
    const bool folder = e.name == "." || e.name == ".." || e.name == "Sub";
    EXPECT_EQ(e.isDirectory, folder) << e.name;
  }
  // Entry 4 follows ".", "..", "!read.me" and "-dash". No separator is added between prefix and
  // name.
  EXPECT_EQ(list[4].path, "c:\\xA.dat");
}

TEST_F(DirectoryListingTest, ANewListingReplacesTheOldAndMissingFoldersGiveNothing) {
  std::vector<DirEntry> list;
  List(Root() + "/*.txt", "", list);
  // These two entries are still in the list when the next calls run, so their empty results also
  // show that a listing that finds nothing clears it.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(List(Root() + "/missing/*.*", "", list).empty());
  EXPECT_TRUE(List(Root() + "/b.txt/*.*", "", list).empty());
  EXPECT_TRUE(List(Root() + "/", "", list).empty());
  EXPECT_EQ(List(Root() + "/A*", "", list), (std::vector<std::string>{"A.dat"}));
}

TEST_F(DirectoryListingTest, TheRootOfDriveCIsTheMappedFolderWithoutDotEntries) {
  // Working directory <tree>/bin, so drive C is <tree>/c.
  const fs::path tree = dir.Path() / "tree";
  fs::create_directories(tree / "bin");
  fs::create_directories(tree / "c" / "temp");
  std::ofstream(tree / "c" / "x.txt") << "x";
  const fs::path previous = fs::current_path();
  fs::current_path(tree / "bin");
  // Starts with three blank entries, so that a size of 2 afterwards proves replacement and not
  // appending.
  std::vector<DirEntry> list(3);
  oxu::test::StdoutCapture capture;
  ListRootDirectory(list);
  const std::string printed = capture.Stop();
  // Restored before the assertions, since a failed ASSERT leaves the test at once and would strand
  // later tests in this directory.
  fs::current_path(previous);

  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "temp");
  EXPECT_EQ(list[0].path, "c:\\temp");
  EXPECT_TRUE(list[0].isDirectory);
  EXPECT_EQ(list[1].path, "c:\\x.txt");
  EXPECT_FALSE(list[1].isDirectory);
  EXPECT_EQ(printed, "temp\nx.txt\n");
}

}  // namespace
