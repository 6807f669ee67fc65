// The headset runtime layer. This machine has no VR runtime, so this backend reports "no headset":
// initialisation fails with that reason and every query answers as for a system without devices.
// The renderer (VREngine2) keeps the runtime's interfaces as opaque pointers; they stay null on the
// desktop path. Any thread may call these.
#pragma once
#include <string>

namespace oxu {

// Opaque interfaces of the runtime (system, render models); never created by this backend.
struct VRSystem;
struct VRRenderModels;

// One tracked-device pose as the compositor reports it: a device-to-tracking matrix of 3 rows by 4
// columns (row-major), velocities and validity flags.
struct VRTrackedPose {
  float deviceToTracking[3][4] = {};
  float velocity[3] = {};
  float angularVelocity[3] = {};
  int trackingResult = 0;
  bool poseIsValid = false;
  bool deviceIsConnected = false;
};

constexpr int kVRMaxTrackedDevices = 16;

// True when a headset is connected; always false here.
bool VRIsHeadsetPresent();

// Starts the runtime. Null, with the reason in *error ("no headset"), when it cannot start.
VRSystem* VRInit(std::string* error);

}  // namespace oxu
