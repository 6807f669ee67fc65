#include "platform/Paths.h"

#include <algorithm>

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

}  // namespace oxu
