/*
 * Loads the town point clouds for the scenes and checks that they can be read, printing the
 * command that makes them when a read fails. Both functions go through the TPointCloud readers, so
 * the check fails on the same files a scene would.
 */
#include "scenes/TownClouds.h"

#include <cstdio>
#include <filesystem>

#include "assets/TPointCloud.h"
#include "platform/Console.h"
#include "platform/Paths.h"

namespace oxu {

bool LoadTownCloud(TPointCloud& cloud, const std::string& path, const char* scene) {
  if (cloud.LoadCompressed(path)) return true;
  const std::string file = path + "comp";
  // With an error code, exists does not throw; a failed query gives false and is reported as
  // missing.
  std::error_code error;
  const bool present = std::filesystem::exists(ResolvePath(file), error);
  // The reader's line above names the file; this one says what makes it.
  ConsoleLine(stderr) << scene << ": the town cloud named above" << (present ? " cannot be read" : " is missing")
                      << ": run " << kTownCloudsCommand << " in the runtime's bin/ folder to make the town clouds";
  return false;
}

int CheckTownClouds() {
  int unreadable = 0;
  {
    // The inner scope destroys this cloud before the next one is loaded.
    TPointCloud quarter;
    if (!quarter.Load("..//newresources//smalltown2.ascb")) ++unreadable;
  }
  for (const char* path : {"..//newresources//2.ascbb", "..//newresources//smalltown2.ascbb"}) {
    TPointCloud cloud;
    if (!cloud.LoadCompressed(path)) ++unreadable;
  }
  if (unreadable == 0) {
    std::printf("Town clouds: the three products read\n");
  } else {
    std::printf("Town clouds: %d of the three products cannot be read: run %s to make them again\n", unreadable,
                kTownCloudsCommand);
  }
  std::fflush(stdout);
  return unreadable == 0 ? 0 : 1;
}

}  // namespace oxu
