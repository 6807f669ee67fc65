#include "platform/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace oxu {

namespace {
bool IsDriveCPath(std::string_view path) {
    return path.size() >= 2 && (path[0] == 'c' || path[0] == 'C') && path[1] == ':';
}
}  // namespace

std::string ResolvePath(std::string_view path) {
    if (!IsDriveCPath(path)) return std::string(path);
    std::string rest(path.substr(2));
    std::replace(rest.begin(), rest.end(), '\\', '/');
    if (rest.empty() || rest.front() != '/') rest.insert(rest.begin(), '/');
    return std::string(kDriveCFolder) + rest;
}

std::FILE* OpenFile(std::string_view path, const char* mode) {
    return std::fopen(ResolvePath(path).c_str(), mode);
}

bool ReadWholeFile(std::string_view path, std::vector<std::uint8_t>& bytes, std::string* error) {
    bytes.clear();
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr) {
        if (error) *error = CannotBeOpened(errno);
        return false;
    }
    // Only a regular file has a size to trust: a directory or a device opens too, but reports none.
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        if (error) *error = "is not a regular file";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    const bool ok = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!ok) {
        bytes.clear();
        if (error) *error = "read error";
    }
    return ok;
}

std::string ErrorCause(int errorNumber) {
    if (errorNumber == 0) return "unknown reason";
    char buffer[256];
    // The GNU strerror_r, safe on any thread: it gives its own text or one written into buffer.
    return strerror_r(errorNumber, buffer, sizeof buffer);
}

std::string CannotBeOpened(int errorNumber) { return "cannot be opened (" + ErrorCause(errorNumber) + ")"; }

}  // namespace oxu
