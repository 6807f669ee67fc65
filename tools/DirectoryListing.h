// Directory listing: the entries of a folder that a search pattern matches, printed one name a line on
// standard output and collected as DirEntry records.
//
// A pattern is a folder and a name pattern ("c:\*.*", "../c/temp/*.tiff"), either separator allowed;
// drive-C patterns are resolved through oxu::ResolvePath. In the name pattern '*' matches any run of
// characters and '?' any one character, letters match either case, and "*.*" matches every name, with
// or without a dot. The entries "." and ".." of a folder come first, in that order, where the name
// pattern matches them, except in the root of drive C and of the file system, which have neither;
// the other names follow in a fixed order: by their upper-cased bytes, then by their bytes. A pattern
// that matches nothing or names a missing folder gives an empty list and prints nothing.
//
// CPU-only: any thread may list into a list it owns.
#pragma once
#include <string>
#include <vector>

struct DirEntry {
  std::string name;  // as the folder holds it, without the folder part
  std::string path;  // the caller's prefix followed directly by name
  bool isDirectory = false;
};

// Replaces list by the entries that pattern matches.
void ListDirectory(std::string pattern, std::string prefix, std::vector<DirEntry>& list);
// ListDirectory("c:\*.*", "c:\", list).
void ListRootDirectory(std::vector<DirEntry>& list);
