// Shared set-up of the fuzz targets: the readers print a line per load (box lines, error lines);
// those go nowhere so the fuzzer runs at full speed and its own report stays readable.
#pragma once
#include <iostream>
#include <sstream>

namespace oxu::fuzz {

inline void Silence() {
  static std::ostringstream sink;
  sink.setstate(std::ios::badbit);
  std::cout.rdbuf(sink.rdbuf());
  std::cerr.rdbuf(sink.rdbuf());
  std::cout.setstate(std::ios::badbit);
  std::cerr.setstate(std::ios::badbit);
}

}  // namespace oxu::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  oxu::fuzz::Silence();
  return 0;
}
