// Shared set-up of the fuzz targets: the readers print a line per load (box lines, error lines);
// those go nowhere so the fuzzer runs at full speed and its own report stays readable.
#pragma once
#include <iostream>
#include <sstream>
#include <string_view>

#include "platform/TextNumber.h"

namespace oxu::fuzz {

inline void Silence() {
  static std::ostringstream sink;
  sink.setstate(std::ios::badbit);
  std::cout.rdbuf(sink.rdbuf());
  std::cerr.rdbuf(sink.rdbuf());
  std::cout.setstate(std::ios::badbit);
  std::cerr.setstate(std::ios::badbit);
}

// Whether text holds, anywhere, a number that the text-number reader refuses (one no float holds:
// "nan", "inf", a number beyond the float range). The readers refuse a file holding one; a refusal
// of any other text is a fault.
inline bool HoldsARefusedNumber(std::string_view text) {
  for (size_t at = 0; at < text.size(); ++at) {
    if (oxu::ReadTextFloat(text.substr(at)).Refused()) return true;
  }
  return false;
}

}  // namespace oxu::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  oxu::fuzz::Silence();
  return 0;
}
