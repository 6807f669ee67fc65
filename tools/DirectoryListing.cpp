/*
 * Lists the entries of a folder that match a wildcard pattern, prints their names and hands them
 * to the caller. ListDirectory resolves the path, splits it at the last slash into folder and name
 * pattern, then filters and sorts; ListRootDirectory feeds it a fixed pattern. The caller's list
 * is cleared first, so a missing folder or an empty name pattern leaves it empty.
 */
#include "tools/DirectoryListing.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// '*' any run, '?' any one character, letters in either case.
bool Matches(std::string_view pattern, std::string_view name) {
  // Also accepts names without a dot, which the loop below would refuse.
  if (pattern == "*.*") return true;
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star first takes nothing; each later mismatch returns here and lets it take one
      // character more. With "*ab" and "aab", 'b' fails on the second 'a', resume becomes 1, and
      // "ab" matches the rest.
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool NameOrderLess(const DirEntry& a, const DirEntry& b) {
  const auto upperLess = [](char x, char y) { return static_cast<unsigned char>(Upper(x)) < static_cast<unsigned char>(Upper(y)); };
  if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), upperLess)) return true;
  if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(), upperLess)) return false;
  // Names equal but for case fall back to byte order, "A" before "a", which keeps the order
  // definite.
  return a.name < b.name;
}

bool IsRoot(const fs::path& folder) {
  std::error_code error;
  if (fs::equivalent(folder, fs::path("/"), error) && !error) return true;
  return fs::equivalent(folder, fs::path(oxu::kDriveCFolder), error) && !error;
}

}  // namespace

void ListDirectory(std::string pattern, std::string prefix, std::vector<DirEntry>& list) {
  list.clear();
  std::string resolved = oxu::ResolvePath(pattern);
  std::replace(resolved.begin(), resolved.end(), '\\', '/');
  const std::size_t cut = resolved.find_last_of('/');
  const std::string folderText = cut == std::string::npos ? "." : resolved.substr(0, cut + 1);
  const std::string namePattern = cut == std::string::npos ? resolved : resolved.substr(cut + 1);
  if (namePattern.empty()) return;

  const fs::path folder(folderText);
  std::error_code error;
  if (!fs::is_directory(folder, error)) return;

  std::vector<DirEntry> found;
  if (!IsRoot(folder)) {
    for (const char* special : {".", ".."}) {
      if (Matches(namePattern, special)) found.push_back(DirEntry{special, prefix + special, true});
    }
  }
  // The dot entries stay outside the sort, since a name starting with '!' would otherwise come
  // before them.
  const std::size_t specials = found.size();
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!Matches(namePattern, name)) continue;
    // Kept apart from the loop's error, so an entry whose kind cannot be read is listed as no
    // directory and the walk goes on.
    std::error_code kindError;
    found.push_back(DirEntry{name, prefix + name, it->is_directory(kindError)});
  }
  std::sort(found.begin() + static_cast<std::ptrdiff_t>(specials), found.end(), NameOrderLess);

  for (const DirEntry& entry : found) std::printf("%s\n", entry.name.c_str());
  std::fflush(stdout);
  list = std::move(found);
}

void ListRootDirectory(std::vector<DirEntry>& list) {
  list.clear();
  ListDirectory("c:\\*.*", "c:\\", list);
}
