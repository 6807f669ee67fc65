// The one place file paths are resolved.
//
// The program runs with its working directory one level below the asset root, so relative paths such
// as "../shaders/" and "..//other//" are used as they stand. Drive-C paths ("c://temp//x",
// "C:\\temp\\x") are mapped into the folder "../c/" of the same tree ("../c//temp//x"), backslashes
// becoming slashes. Every file open of the system goes through ResolvePath or OpenFile.
// Any thread may call them; ReadWholeFile reads the file, the others touch nothing.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace oxu {

// The folder, relative to the working directory, that stands for drive C.
constexpr std::string_view kDriveCFolder = "../c";

std::string ResolvePath(std::string_view path);

// fopen through ResolvePath.
std::FILE* OpenFile(std::string_view path, const char* mode);

// Reads the whole file at path (resolved through ResolvePath) into bytes. False with the reason in
// *error ("cannot be opened (No such file or directory)", "is not a regular file", "read error") when
// it could not. CPU-only.
bool ReadWholeFile(std::string_view path, std::vector<std::uint8_t>& bytes, std::string* error);

// The system's words for an error number ("No such file or directory"); "unknown reason" for 0.
std::string ErrorCause(int errorNumber);

// The reason every reader gives for a file that does not open, with its cause: "cannot be opened
// (No such file or directory)", "cannot be opened (Permission denied)". Pass the errno of the open.
std::string CannotBeOpened(int errorNumber);

}  // namespace oxu
