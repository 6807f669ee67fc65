// Shared set-up of the fuzz targets: the readers print a line per load (box lines, error lines);
// those go nowhere so the fuzzer runs at full speed and its own report stays readable.
#pragma once
#include <iostream>
#include <sstream>
#include <string_view>

namespace oxu::fuzz {

inline void Silence() {
  static std::ostringstream sink;
  sink.setstate(std::ios::badbit);
  std::cout.rdbuf(sink.rdbuf());
  std::cerr.rdbuf(sink.rdbuf());
  std::cout.setstate(std::ios::badbit);
  std::cerr.setstate(std::ios::badbit);
}

// Whether text may spell a number that is not finite as a float: "nan" or "inf" (any case), an
// exponent, or a run of 39 digits (beyond 3.4e38). The readers refuse a file holding one; a refusal
// of any other text is a fault.
inline bool MaySpellANumberThatIsNotFinite(std::string_view text) {
  int digits = 0;
  for (char c : text) {
    const char lower = static_cast<char>(c | 0x20);
    if (lower == 'n' || lower == 'i' || lower == 'e') return true;
    digits = c >= '0' && c <= '9' ? digits + 1 : (c == '.' ? digits : 0);
    if (digits >= 39) return true;
  }
  return false;
}

}  // namespace oxu::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  oxu::fuzz::Silence();
  return 0;
}
