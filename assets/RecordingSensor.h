// The sensor backend that plays a depth recording (assets/DepthRecording.h), and the choice of
// backend by OXU_SENSOR.
//
// The player opens when the folder holds frame D_00000.tiff; the frames found from 0 up to the first
// missing number play in a loop, one new frame per acquisition of each stream. Depth samples are the
// frames' depth in millimetres; infrared samples are the recorded infrared byte x 100 (the scale
// at which a capture's raw / 100 gives that byte back). A frame that is missing, unreadable or of
// another size than frame 0 comes back as no frame; it is named once in one line and read again only
// once its file has changed. The recording has no bodies and no faces: every body slot is untracked
// and face trackers never see a face; the camera-to-depth mapping is the pinhole of platform/Sensor.h.
//
// CPU-only, one thread at a time per sensor.
#pragma once
#include <memory>
#include <string>

#include "platform/Sensor.h"

namespace oxu {

// folder: a recording folder (a drive-C path is mapped), with or without its final separator.
std::unique_ptr<SensorDevice> MakeRecordingSensor(std::string folder);

// The backend OXU_SENSOR names: none (also when unset), sim or file:DIR.
std::unique_ptr<SensorDevice> OpenDefaultSensor();

}  // namespace oxu
