// The depth recorder as the tests drive it: on the simulated sensor and headless windows with the
// keys a test scripts, recording into "c://kinect_recordings//<folder>//" of the working tree, its
// band widened to 2 m at once (the walking figure kept, the wall 2.4 m away dropped).
#pragma once
#include "platform/ImageWindows.h"
#include "platform/Sensor.h"
#include "tools/Part_KinectRecorder.h"

namespace oxu::test {

inline void BeginSimulatedRecording(Part_KinectRecorder& recorder, HeadlessImageWindows& windows, int folder) {
  recorder.windows = &windows;
  recorder.sensor = MakeSimulatedSensor();
  recordingDirectory = folder;
  recorder.BeginRecording();
  windows.SetTrackbarPos("Far", "Depth", 200);
}

}  // namespace oxu::test
