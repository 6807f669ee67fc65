// The scratch runtime tree: what a test lets the program write goes into the tree's own folders and
// copies, never through a link into the shared tree; everything else is the shared tree's, linked.
#include "tests/support/ScratchRuntime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, so a test can name a nested file directly. The temporary stream
// closes at the end of the statement, so the text is on disk before the next Read. Opening an
// existing link this way would write through to its target.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Read(const fs::path& path) { return oxu::test::ReadTextFile(path.string()); }

// Builds a small shared tree, derives a scratch tree from it, checks which entries are real and
// which are links, then writes into the scratch tree and checks that the shared files kept their
// text.
TEST(ScratchRuntimeTest, OwnsAndCopiesNestedEntriesAndLinksTheRest) {
  const oxu::test::TempDir shared;
  const fs::path root = shared.Path();
  Write(root / "bin" / "oxu", "program");
  Write(root / "c" / "temp" / "2.fps", "log");
  Write(root / "c" / "temp" / "skybox.bmp", "sky");
  Write(root / "c" / "walkers2" / "mesh.0051.objb", "walker");
  Write(root / "c" / "walkers" / "about.txt", "about");
  Write(root / "other" / "obj1.objb", "mesh");
  // The target is relative, so it resolves against the folder the link itself lies in. This is
  // what lets the copied link follow the copy later on.
  fs::create_symlink("obj1.objb", root / "other" / "alias.objb");

  // Covers an owned nested folder, a single copied file, a copied nested folder and a copied
  // top-level folder.
  const oxu::test::ScratchRuntime tree(root / "bin", {"c/walkers"}, {"c/temp/2.fps", "c/walkers2", "other"});
  const fs::path mine = tree.Root();
  // The shared bin holds a program, yet the tree's bin is empty: it is owned without being asked
  // for.
  EXPECT_TRUE(fs::is_directory(tree.Bin()) && fs::is_empty(tree.Bin()));
  EXPECT_TRUE(fs::is_directory(mine / "c" / "walkers") && fs::is_empty(mine / "c" / "walkers"));
  EXPECT_FALSE(fs::is_symlink(mine / "c")) << "a folder on the way to an owned entry is the tree's own";
  EXPECT_FALSE(fs::is_symlink(mine / "c" / "temp"));
  // Only 2.fps was named in c/temp, so its neighbour is linked although the folder around it is
  // real.
  EXPECT_TRUE(fs::is_symlink(mine / "c" / "temp" / "skybox.bmp"));
  EXPECT_EQ(Read(mine / "c" / "temp" / "skybox.bmp"), "sky");
  EXPECT_FALSE(fs::is_symlink(mine / "c" / "temp" / "2.fps"));
  EXPECT_FALSE(fs::is_symlink(mine / "c" / "walkers2"));
  EXPECT_TRUE(fs::is_symlink(mine / "other" / "alias.objb")) << "a link inside a copied folder stays a link";
  EXPECT_EQ(Read(mine / "other" / "alias.objb"), "mesh");

  // What the program writes in the tree stays there.
  Write(mine / "c" / "temp" / "2.fps", "a test's log");
  // Overwriting a copy and, next, adding a new file to an owned folder are the two ways a program
  // changes the tree.
  Write(mine / "c" / "walkers2" / "mesh.0051.objb", "baked");
  Write(mine / "c" / "walkers" / "Avatar_Run_00000.objb", "posed");
  Write(mine / "other" / "obj1.objb", "rewritten");
  EXPECT_EQ(Read(root / "c" / "temp" / "2.fps"), "log");
  EXPECT_EQ(Read(root / "c" / "walkers2" / "mesh.0051.objb"), "walker");
  EXPECT_FALSE(fs::exists(root / "c" / "walkers" / "Avatar_Run_00000.objb"));
  EXPECT_EQ(Read(root / "other" / "obj1.objb"), "mesh");
  EXPECT_EQ(Read(mine / "other" / "alias.objb"), "rewritten") << "the copied link names the copy";
}

// An owned folder starts empty even when the shared one has files, and one the shared tree lacks
// is still made.
TEST(ScratchRuntimeTest, TopLevelOwnedFoldersStartEmptyAndMissingOnesAreMade) {
  const oxu::test::TempDir shared;
  Write(shared.Path() / "bin" / "oxu", "program");
  Write(shared.Path() / "resources" / "VoronoiMap.bin", "map");
  Write(shared.Path() / "newresources" / "a.objb", "a");
  // The shared tree has no c folder at all, so Fill never meets this path and all three levels
  // come from create_directories in the constructor.
  const oxu::test::ScratchRuntime tree(shared.Path() / "bin", {"resources", "c/kinect_recordings/2"});
  EXPECT_TRUE(fs::is_directory(tree.Root() / "resources") && fs::is_empty(tree.Root() / "resources"));
  EXPECT_TRUE(fs::is_directory(tree.Root() / "c" / "kinect_recordings" / "2"));
  EXPECT_TRUE(fs::is_symlink(tree.Root() / "newresources"));
}

// Leaving out a file turns its folder into a real one holding links to the remaining files.
TEST(ScratchRuntimeTest, LeftOutEntriesAreMissingBesideTheirLinkedNeighbours) {
  const oxu::test::TempDir shared;
  Write(shared.Path() / "bin" / "oxu", "program");
  Write(shared.Path() / "newresources" / "standing3.objb", "figure");
  Write(shared.Path() / "newresources" / "standing3.objbcomp", "its cache");
  Write(shared.Path() / "newresources" / "buffalo.objb", "herd");
  Write(shared.Path() / "other" / "obj1.objb", "mesh");
  // Names match whole components, so leaving out standing3.objb does not cover standing3.objbcomp,
  // and both are listed.
  const oxu::test::ScratchRuntime tree(shared.Path() / "bin", {}, {},
                                       {"newresources/standing3.objb", "newresources/standing3.objbcomp"});
  EXPECT_FALSE(fs::is_symlink(tree.Root() / "newresources")) << "a folder with a left-out entry is the tree's own";
  // symlink_status looks at the link itself. A plain exists follows links and would also report a
  // dangling one as missing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree.Root() / "newresources" / "standing3.objb")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree.Root() / "newresources" / "standing3.objbcomp")));
  EXPECT_EQ(Read(tree.Root() / "newresources" / "buffalo.objb"), "herd");
  EXPECT_TRUE(fs::is_symlink(tree.Root() / "other"));
  EXPECT_TRUE(fs::exists(shared.Path() / "newresources" / "standing3.objb")) << "the shared tree keeps it";
}

}  // namespace
