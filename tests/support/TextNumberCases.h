// The table of number texts that every text format of the program is tested with: what a float
// holds reads as its nearest float, what it does not is refused with the reason given.
#pragma once
#include <cfloat>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace oxu::test {

struct TextNumberCase {
  std::string name;  // a test-name-safe label
  std::string text;
  bool refused;
  float value;         // the float read, when not refused
  std::string reason;  // the reason of the refusal, when refused
};

inline std::ostream& operator<<(std::ostream& out, const TextNumberCase& c) { return out << c.name; }

inline const std::vector<TextNumberCase>& TextNumberCases() {
  static const std::vector<TextNumberCase> cases = {
      {"Plain", "1.5", false, 1.5f, ""},
      {"SignedExponent", "-2.25e1", false, -22.5f, ""},
      {"PlusSign", "+3", false, 3.0f, ""},
      {"LargestFloat", "3.4028234e38", false, FLT_MAX, ""},
      {"NegativeLargestFloat", "-3.4028234e38", false, -FLT_MAX, ""},
      {"Subnormal", "1e-40", false, 1e-40f, ""},
      {"SmallestSubnormal", "1.4e-45", false, std::nextafter(0.0f, 1.0f), ""},
      {"BelowTheRange", "1e-50", false, 0.0f, ""},
      {"NegativeBelowTheRange", "-1e-50", false, -0.0f, ""},
      {"LongFractionBelowTheRange", "0." + std::string(400, '0') + "1", false, 0.0f, ""},
      {"LongDigitString", "1." + std::string(400, '0') + "1", false, 1.0f, ""},
      {"ThirtyNineDigits", "1" + std::string(38, '0'), false, 1e38f, ""},
      {"NotANumber", "nan", true, 0, "is not a number"},
      {"NegativeNotANumber", "-nan", true, 0, "is not a number"},
      {"Infinity", "inf", true, 0, "is infinite"},
      {"NegativeInfinity", "-infinity", true, 0, "is infinite"},
      {"BeyondTheFloatRange", "1e39", true, 0, "is beyond the float range"},
      {"NegativeBeyondTheFloatRange", "-1e39", true, 0, "is beyond the float range"},
      {"RoundsBeyondTheLargestFloat", "3.4028236e38", true, 0, "is beyond the float range"},
      {"BeyondTheDoubleRange", "1e300", true, 0, "is beyond the float range"},
      {"FourHundredDigits", "1" + std::string(400, '0'), true, 0, "is beyond the float range"},
      {"HugeExponent", "1e99999999999999999999", true, 0, "is beyond the float range"},
  };
  return cases;
}

// Whether two floats are the same value, telling 0 from -0.
inline bool SameFloat(float a, float b) { return a == b && std::signbit(a) == std::signbit(b); }

}  // namespace oxu::test
