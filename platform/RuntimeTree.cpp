/*
 * Picks the bin/ folder to play from and moves the process there, keeping relative hook paths
 * pointed where the user meant. EnterRuntimeTree drives the rest: it reads both candidate folders,
 * chooses one, changes directory, then puts the rewritten hook values into the environment. The
 * start folder has to be read before the change, because afterwards nothing here could recover it.
 * The choosing and rewriting functions alter no process state themselves.
 */
#include "platform/RuntimeTree.h"

#include <cstdlib>
#include <system_error>

namespace oxu {

namespace fs = std::filesystem;

namespace {

// Has to accept the same paths as the test inside ResolvePath; otherwise a path meant for the
// tree's c/ folder would be glued to the start folder.
bool IsDriveCPath(std::string_view path) {
    return path.size() >= 2 && (path[0] == 'c' || path[0] == 'C') && path[1] == ':';
}

constexpr std::string_view kSensorFilePrefix = "file:";

// The folder the program's executable lies in, links followed; empty when it cannot be read.
fs::path OwnFolder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

// The working directory; empty when it cannot be read (removed since the program started, say).
fs::path StartFolder() {
    std::error_code error;
    const fs::path start = fs::current_path(error);
    return error ? fs::path() : start;
}

}  // namespace

// With start "/home/u", "shots" becomes "/home/u/shots". A start of "/" gains no second slash, and
// an empty start leaves the path relative.
std::string FromStartFolder(std::string_view start, std::string_view path) {
    if (path.empty() || path.front() == '/' || IsDriveCPath(path) || start.empty()) return std::string(path);
    std::string joined(start);
    if (joined.back() != '/') joined += '/';
    return joined + std::string(path);
}

std::vector<std::pair<std::string, std::string>> HookPathsFromStartFolder(
    std::string_view start, const std::function<const char*(const char*)>& lookup) {
    std::vector<std::pair<std::string, std::string>> changed;
    // Unchanged values are dropped here, so an absolute path causes no write to the environment.
    const auto update = [&changed](const char* name, const std::string& before, std::string after) {
        if (after != before) changed.emplace_back(name, std::move(after));
    };
    if (const char* value = lookup("OXU_CAPTURE"); value && *value) {
        // The last colon ends the folder, as the hook's own reading has it.
        const std::string capture = value;
        const size_t colon = capture.rfind(':');
        // From "/home/u", "shots:2" becomes "/home/u/shots:2"; the part from the colon on is
        // carried over as it stands.
        if (colon != std::string::npos && colon > 0)
            update("OXU_CAPTURE", capture, FromStartFolder(start, capture.substr(0, colon)) + capture.substr(colon));
    }
    if (const char* value = lookup("OXU_WINDOWS_DIR"); value && *value)
        update("OXU_WINDOWS_DIR", value, FromStartFolder(start, value));
    if (const char* value = lookup("OXU_SENSOR"); value && *value) {
        const std::string_view sensor = value;
        if (sensor.size() > kSensorFilePrefix.size() && sensor.substr(0, kSensorFilePrefix.size()) == kSensorFilePrefix)
            update("OXU_SENSOR", value,
                   std::string(kSensorFilePrefix) + FromStartFolder(start, sensor.substr(kSensorFilePrefix.size())));
    }
    return changed;
}

bool HasTreeBeside(const fs::path& folder) {
    std::error_code error;
    // An empty folder would turn the test into "../shaders" under the working directory and could
    // match by accident.
    return !folder.empty() && fs::is_directory(folder / ".." / "shaders", error);
}

std::optional<fs::path> ChooseRuntimeBin(const fs::path& start, const fs::path& own) {
    // Only a folder named bin: a folder of the source tree has the sources' shaders/ beside it too.
    if (start.filename() == "bin" && HasTreeBeside(start)) return start;
    if (HasTreeBeside(own)) return own;
    return std::nullopt;
}

std::string NoRuntimeTreeLine(const fs::path& own) {
    const std::string started = "the folder it was started in is no runtime tree's bin/ either";
    if (own.empty()) {
        return "Runtime tree: none found: the program's own folder cannot be read (/proc/self/exe), and " + started;
    }
    return "Runtime tree: none found: the program needs " + (own.parent_path() / "shaders").string() +
           ", the shaders/ folder of the runtime tree beside its own folder " + own.string() +
           " (a bin/ such as build/<config>/runtime/bin), and " + started;
}

bool EnterRuntimeTree(std::string* line) {
    const fs::path start = StartFolder();
    const fs::path own = OwnFolder();
    const std::optional<fs::path> bin = ChooseRuntimeBin(start, own);
    if (!bin) {
        if (line) *line = NoRuntimeTreeLine(own);
        return false;
    }
    // Relative hook paths already resolve correctly from here, so they need no rewriting.
    if (*bin == start) return true;
    std::error_code error;
    fs::current_path(*bin, error);
    if (error) {
        if (line) *line = "Runtime tree: " + bin->string() + " cannot be made the working directory: " + error.message();
        return false;
    }
    // The list owns copies of its strings and is complete before the first setenv, so changing the
    // environment cannot disturb the values still to be written.
    for (const auto& [name, value] :
         HookPathsFromStartFolder(start.string(), [](const char* name) { return std::getenv(name); }))
        setenv(name.c_str(), value.c_str(), 1);
    return true;
}

}  // namespace oxu
