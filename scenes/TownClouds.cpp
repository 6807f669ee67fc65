#include "scenes/TownClouds.h"

#include <filesystem>
#include <iostream>

#include "assets/TPointCloud.h"
#include "platform/Paths.h"

namespace oxu {

bool LoadTownCloud(TPointCloud& cloud, const std::string& path, const char* scene) {
  if (cloud.LoadCompressed(path)) return true;
  const std::string file = path + "comp";
  std::error_code error;
  const bool present = std::filesystem::exists(ResolvePath(file), error);
  std::cerr << scene << ": " << file << (present ? " cannot be read" : " is missing") << ": run "
            << kTownCloudsCommand << " in the runtime's bin/ folder to make the town clouds" << std::endl;
  return false;
}

}  // namespace oxu
