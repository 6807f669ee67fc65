// A depth recording of the simulated sensor (platform/Sensor.h) in the format of
// assets/DepthRecording.h, as the depth recorder would write it with its band at 0 to 4 m and the
// wall learned as background: frame k holds the simulated frame k, its depth kept where it is nearer
// than kRecordingKeepMm (the figure and the nearest floor), its infrared byte with the position mask,
// and velocity frame k the flow to frame (k + 1) mod n, both made by the recorder's own functions.
// Written to <root>/c/kinect_recordings/1/ (the program's "c://kinect_recordings//1//"), frames 0 to
// n - 1. Frames are made in parallel on `threads` threads.
#pragma once
#include <string>

#include <opencv2/core.hpp>

namespace content {

constexpr int kRecordingKeepMm = 2000;

// The depth frame of simulated frame k.
cv::Mat SimulatedRecordingFrame(int k);

std::string SimulatedRecordingFolder(const std::string& root);

// False, after a line naming the file, when a frame cannot be written.
bool WriteSimulatedRecording(const std::string& root, int frames, int threads);

}  // namespace content
