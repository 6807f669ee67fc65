// Where the program plays from: its runtime tree, found from whatever folder it is started in.
//
// The assets' paths ("../shaders/", "..//other//", drive C as "../c/") are relative to the bin/
// folder of a runtime tree, the folder a build makes with bin/, the shaders/ link and the generated
// assets side by side. The program plays the tree of the folder it is started in when that folder is
// a tree's bin/ (a folder named bin with shaders/ beside it; a scratch tree of the tests runs a shared
// program so), and otherwise the tree of its own folder, the one its executable lies in (links
// followed, /proc/self/exe): it then makes that folder its working directory before anything loads.
// A program copied out of its tree has none: it says so in one line naming the folder it needs and
// ends with code 1.
//
// The hooks that name a path keep naming it from the folder the user started the program in:
// OXU_CAPTURE's folder, OXU_WINDOWS_DIR and OXU_SENSOR=file:'s folder, given relative, are made
// absolute against the start folder before the working directory changes. An absolute path, and a
// drive-C path (it names the tree's c/ folder, platform/Paths.h), stay as they are.
//
// Threads: main thread only, before any other thread starts (it sets environment variables and the
// working directory).
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace oxu {

// `path` as named from the folder `start`: start/path when path is relative; an empty path, an
// absolute one and a drive-C one unchanged.
std::string FromStartFolder(std::string_view start, std::string_view path);

// The path-naming hooks whose values change when their relative paths are taken from `start`, with
// their new values, from the settings `lookup` returns (null when unset). A value too malformed to
// hold a path (OXU_CAPTURE without its folder and colon, OXU_SENSOR=file: with no folder) is left
// alone.
std::vector<std::pair<std::string, std::string>> HookPathsFromStartFolder(
    std::string_view start, const std::function<const char*(const char*)>& lookup);

// Whether `folder` lies in a runtime tree: a shaders/ folder (or a link to one) lies beside it.
bool HasTreeBeside(const std::filesystem::path& folder);

// The bin/ the program plays from: `start` when it is a tree's bin/ (named bin, a tree beside it),
// else `own` (the program's own folder, empty when unknown) when a tree lies beside it, else nothing.
std::optional<std::filesystem::path> ChooseRuntimeBin(const std::filesystem::path& start,
                                                      const std::filesystem::path& own);

// The line of a program that finds no tree: it names the folder it needs beside its own.
std::string NoRuntimeTreeLine(const std::filesystem::path& own);

// The whole step at start-up: chooses the tree's bin/, takes the hooks' relative paths from the start
// folder and makes the bin/ the working directory when it is another. False, with the one line to
// print in *line, when there is no tree (nothing changed then).
bool EnterRuntimeTree(std::string* line);

}  // namespace oxu
