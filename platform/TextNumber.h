// The one number rule of every text file the program reads (OBJ, the text point list, the particle
// source's outline text, the object model's OBJ and MTL text, BVH motions, frame-rate logs), and the
// one rule of the whole numbers of its settings and prompts (ReadTextInteger, below).
//
// ReadTextFloat reads the decimal number at the start of a text: an optional sign ("+" or "-"),
// digits with an optional point, an optional exponent ("1.5", "-.5e1", "7.", "+2E-3"). What a float
// can hold is read, rounded to the nearest float: subnormals are kept, a number below the smallest
// subnormal reads as 0 (with its sign), and a number of any length is read whole ("0." followed by
// 400 zeros and a 1 reads as 0, "1." followed by 400 zeros as 1). "nan", "inf", "infinity" (any case, with a sign) and a
// number whose magnitude rounds beyond the largest float are refused: such a value would spread
// through every box, normal and matrix computed from it. Hexadecimal forms are not numbers ("0x1p3"
// reads as 0 and stops at the "x").
//
// The reader takes no white space and knows nothing of tokens: each format decides what separates
// its numbers and what follows one, and reports a refusal with its file and line (LineAt).
// Pure text work: any thread may call these.
#pragma once
#include <string>
#include <string_view>

namespace oxu {

struct TextFloat {
  enum class Kind {
    Number,    // value holds it
    None,      // the text does not start with a number; end is the text's start
    Refused,   // a number no float holds; reason says why
  };
  Kind kind = Kind::None;
  float value = 0.0f;             // the number read; 0 unless kind is Number
  const char* end = nullptr;      // one past the number's last character
  const char* reason = "";        // for Refused: "is not a number", "is infinite", "is beyond the float range"
  bool beyondRange = false;       // for Refused: its magnitude is beyond the float range (the last reason)

  bool Read() const { return kind == Kind::Number; }
  bool Refused() const { return kind == Kind::Refused; }
};

TextFloat ReadTextFloat(const char* begin, const char* end);
inline TextFloat ReadTextFloat(std::string_view text) { return ReadTextFloat(text.data(), text.data() + text.size()); }

// ReadTextInteger reads a whole text as a whole number in decimal digits with an optional sign ("+"
// or "-"): "+5", "-12", "007"; nothing else, no blanks (the caller trims what its format allows).
// It is the rule of every whole number the program reads from a setting or a prompt: the trackbar
// and pointer hooks' positions, the capture tools' folder prompt. Digits beyond what an int holds
// are a number all the same, beyond its range: each caller refuses or limits such a value.
struct TextInteger {
  enum class Kind {
    Number,       // value holds it
    None,         // the text is not a whole number
    BeyondRange,  // digits beyond the int range; value holds the int's limit on their side
  };
  Kind kind = Kind::None;
  int value = 0;

  bool Read() const { return kind == Kind::Number; }
};

TextInteger ReadTextInteger(std::string_view text);

// The refused number quoted with its reason, for a loader's one-line report:
// "\"1e39\" is beyond the float range" (a long number is cut to its first 24 characters and "...").
std::string DescribeRefusedNumber(const char* begin, const TextFloat& read);

// The 1-based line of text on which the character at `at` stands (at within text, or its end).
int LineAt(std::string_view text, const char* at);

}  // namespace oxu
