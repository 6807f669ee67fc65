#include "platform/VRRuntime.h"

namespace oxu {

bool VRIsHeadsetPresent() { return false; }

VRSystem* VRInit(std::string* error) {
  if (error) *error = "no headset";
  return nullptr;
}

}  // namespace oxu
