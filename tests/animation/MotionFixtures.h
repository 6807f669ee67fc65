// Small BVH texts of the animation tests and a quiet way to load them.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "animation/bvhloader.h"

namespace oxu::test {

// ROOT hip with six channels, one JOINT with three rotation channels and an End Site, "Frames:"
// `framesLine`, two lines of nine values.
inline std::string TwoFrameMotion(const std::string& framesLine = "2") {
  return "HIERARCHY\nROOT hip\n{\n  OFFSET 0 0 0\n  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
         "  JOINT chest\n  {\n    OFFSET 0 5 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
         "    End Site\n    {\n      OFFSET 0 3 0\n    }\n  }\n}\nMOTION\nFrames: " +
         framesLine +
         "\nFrame Time: 0.04\n1 2 3 0 0 0 10 20 30\n4 5 6 0 0 0 40 50 60\n";
}

// A root with six channels and a chain of joints named `names` (space-separated in one string
// each) with three rotation channels, `frames` motion lines whose values are given by value(frame,
// channel).
template <typename Value>
std::string ChainMotion(const std::vector<std::string>& names, int frames, Value value) {
  std::string text = "HIERARCHY\nROOT hip\n{\nOFFSET 0 0 0\nCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n";
  for (const std::string& name : names) text += "JOINT " + name + "\n{\nOFFSET 0 1 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n";
  text += "End Site\n{\nOFFSET 0 1 0\n}\n";
  for (size_t i = 0; i < names.size(); ++i) text += "}\n";
  text += "}\nMOTION\nFrames: " + std::to_string(frames) + "\nFrame Time: 0.1\n";
  const int channels = 6 + 3 * static_cast<int>(names.size());
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) text += std::to_string(value(f, c)) + " ";
    text += "\n";
  }
  return text;
}

// Loads BVH text with the console output captured; the output lands in *out when given.
inline std::unique_ptr<bvhloader> LoadMotion(const std::string& text, std::string* out = nullptr) {
  testing::internal::CaptureStdout();
  std::unique_ptr<bvhloader> loader;
  try {
    loader = std::make_unique<bvhloader>("motion.bvh", text);
  } catch (...) {
    const std::string printed = testing::internal::GetCapturedStdout();
    if (out) *out = printed;
    throw;
  }
  const std::string printed = testing::internal::GetCapturedStdout();
  if (out) *out = printed;
  return loader;
}

}  // namespace oxu::test
