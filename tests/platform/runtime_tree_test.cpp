#include "platform/RuntimeTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using Settings = std::map<std::string, std::string>;
using Changes = std::vector<std::pair<std::string, std::string>>;

Changes FromStart(const char* start, const Settings& settings) {
    return oxu::HookPathsFromStartFolder(start, [&settings](const char* name) -> const char* {
        const auto it = settings.find(name);
        return it == settings.end() ? nullptr : it->second.c_str();
    });
}

// The hooks' relative paths are taken from the start folder; absolute and drive-C ones, and values
// too malformed to hold a folder (refused by the hooks' own reading), are left as they are.
TEST(RuntimeTree, TheHooksRelativePathsAreTakenFromTheStartFolder) {
    struct Case {
        const char* name;
        Settings settings;
        Changes changes;
    };
    const Case cases[] = {
        {"a relative capture folder, the last colon ending it",
         {{"OXU_CAPTURE", "shots/a:b:1,2.5"}},
         {{"OXU_CAPTURE", "/home/u/shots/a:b:1,2.5"}}},
        {"a capture folder named from its parent", {{"OXU_CAPTURE", "../x:1"}}, {{"OXU_CAPTURE", "/home/u/../x:1"}}},
        {"a folder named c is no drive", {{"OXU_CAPTURE", "c:1"}}, {{"OXU_CAPTURE", "/home/u/c:1"}}},
        {"an absolute capture folder", {{"OXU_CAPTURE", "/tmp/x:1"}}, {}},
        {"a drive-C capture folder", {{"OXU_CAPTURE", "c://temp//x:1"}}, {}},
        {"a capture with no folder", {{"OXU_CAPTURE", ":1"}}, {}},
        {"a capture with no colon", {{"OXU_CAPTURE", "DIR"}}, {}},
        {"a relative windows folder", {{"OXU_WINDOWS_DIR", "w"}}, {{"OXU_WINDOWS_DIR", "/home/u/w"}}},
        {"a drive-C windows folder", {{"OXU_WINDOWS_DIR", "C:\\temp"}}, {}},
        {"a relative recording", {{"OXU_SENSOR", "file:take/"}}, {{"OXU_SENSOR", "file:/home/u/take/"}}},
        {"a drive-C recording", {{"OXU_SENSOR", "file:c://kinect_recordings//1//"}}, {}},
        {"a recording with no folder", {{"OXU_SENSOR", "file:"}}, {}},
        {"the simulated sensor", {{"OXU_SENSOR", "sim"}}, {}},
        {"empty settings", {{"OXU_CAPTURE", ""}, {"OXU_WINDOWS_DIR", ""}, {"OXU_SENSOR", ""}}, {}},
        {"all three at once",
         {{"OXU_CAPTURE", "s:1"}, {"OXU_WINDOWS_DIR", "w"}, {"OXU_SENSOR", "file:r"}, {"OXU_SCENE", "a/b"}},
         {{"OXU_CAPTURE", "/home/u/s:1"}, {"OXU_WINDOWS_DIR", "/home/u/w"}, {"OXU_SENSOR", "file:/home/u/r"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(FromStart("/home/u", c.settings), c.changes) << c.name;
    EXPECT_EQ(FromStart("/", {{"OXU_WINDOWS_DIR", "w"}}), (Changes{{"OXU_WINDOWS_DIR", "/w"}}));
}

// The start folder is the tree when it is a tree's bin/ (a scratch tree running a shared program);
// otherwise the program's own folder, when a tree lies about it; a folder of the sources, with the
// sources' shaders/ beside it, is no bin/.
TEST(RuntimeTree, TheStartFolderWhenItIsATreesBinElseTheProgramsOwn) {
    const oxu::test::TempDir dir;
    const fs::path root = dir.Path();
    for (const char* folder : {"tree/bin", "tree/shaders", "scratch/bin", "sources/shaders", "sources/docs",
                               "copy/bin", "elsewhere"})
        fs::create_directories(root / folder);
    fs::create_directory_symlink(root / "tree" / "shaders", root / "scratch" / "shaders");
    const fs::path tree = root / "tree" / "bin";
    const fs::path scratch = root / "scratch" / "bin";
    EXPECT_EQ(oxu::ChooseRuntimeBin(scratch, tree), scratch);
    EXPECT_EQ(oxu::ChooseRuntimeBin(root / "elsewhere", tree), tree);
    EXPECT_EQ(oxu::ChooseRuntimeBin(root / "sources" / "docs", tree), tree);
    EXPECT_EQ(oxu::ChooseRuntimeBin(root / "copy" / "bin", tree), tree);
    EXPECT_EQ(oxu::ChooseRuntimeBin(tree, root / "copy" / "bin"), tree);
    EXPECT_EQ(oxu::ChooseRuntimeBin(root / "elsewhere", root / "copy" / "bin"), std::nullopt);
    EXPECT_EQ(oxu::ChooseRuntimeBin(root / "elsewhere", fs::path()), std::nullopt);
}

}  // namespace
