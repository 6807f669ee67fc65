// The token and number rules of the object model's text readers (BVH, OBJ and MTL): a file is a
// sequence of maximal runs of non-white-space characters, and a number is read from the start of
// its token as atof and atoi read it (a leading sign, the longest number that follows, 0 when there
// is none), without their undefined results: an integer out of range reads as 0, and a float is
// read by the text-number rule, which refuses what no float holds.
#pragma once
#include <charconv>
#include <string_view>

#include "platform/TextNumber.h"

namespace oxu::animation {

// White space as the C locale has it: space, \t, \n, \v, \f, \r.
inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Calls visit(token) for every token of text, in order.
template <typename Visit>
void ForEachToken(std::string_view text, Visit&& visit) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    while (p < end && IsSpace(*p)) ++p;
    const char* start = p;
    while (p < end && !IsSpace(*p)) ++p;
    if (p > start) visit(std::string_view(start, static_cast<size_t>(p - start)));
  }
}

// The number at the start of token (after an optional '+'); false, with value untouched, for none
// or for one out of the type's range.
template <typename T>
bool ReadPrefix(std::string_view token, T& value) {
  const char* p = token.data();
  const char* end = p + token.size();
  if (p < end && *p == '+') ++p;
  return std::from_chars(p, end, value).ec == std::errc();
}

// The number at the start of token by the one rule of the text files (platform/TextNumber.h): a
// token without one reads as 0 (kind None), "nan", "inf" and a number beyond the float range are
// refused, and the reader names the file and the line.
inline oxu::TextFloat ReadFloat(std::string_view token) { return oxu::ReadTextFloat(token); }

inline int ReadInt(std::string_view token) {
  int value = 0;
  return ReadPrefix(token, value) ? value : 0;
}

}  // namespace oxu::animation
