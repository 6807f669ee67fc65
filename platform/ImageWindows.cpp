/*
 * Serves named windows, images, trackbars and keys either from memory or through OpenCV, and picks
 * between the two from environment settings. The settings are parsed first, and the process-wide
 * instance is then built from them once, on first use. The in-memory backend keeps its state in a
 * map of windows and can write each shown image to a folder. The OpenCV backend sends its highgui
 * calls through one gate that checks the Qt application and the calling thread, catches OpenCV's
 * exceptions and then runs a hook. That hook is stored apart from the instance, so it can be set
 * before the instance exists.
 */
#include "platform/ImageWindows.h"

#include <SDL2/SDL.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <opencv2/highgui.hpp>
#include <opencv2/imgcodecs.hpp>
#include <thread>

#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TextNumber.h"

namespace oxu {

namespace {

// Strips spaces only, not tabs. The result is a view into the caller's text, and a text of spaces
// alone comes back empty.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool IsSet(const char* value) { return value && *value; }

// An image as PNG can hold it: 8-bit (float images scaled from 0..1 as highgui shows them, 16-bit
// ones by 1/256), with 1, 3 or 4 channels.
cv::Mat WritableImage(const cv::Mat& image) {
  // This copies only the header, so the pixels are still the caller's. The conversions below
  // change the type, which makes OpenCV allocate a new buffer and leaves the caller's image
  // untouched.
  cv::Mat out = image;
  if (out.depth() == CV_32F || out.depth() == CV_64F) {
    // convertTo rounds and saturates: 0.5 becomes 128, and 1.5 (382.5) is held at 255.
    out.convertTo(out, CV_8U, 255.0);
  } else if (out.depth() == CV_16U || out.depth() == CV_16S) {
    out.convertTo(out, CV_8U, 1.0 / 256.0);
  } else if (out.depth() != CV_8U) {
    out.convertTo(out, CV_8U);
  }
  // PNG takes no two-channel image here, so a third is added. OpenCV orders channels blue, green,
  // red: the first channel becomes red, the second green, and blue is zero.
  if (out.channels() == 2) {
    cv::Mat planes[2];
    cv::split(out, planes);
    cv::Mat zero = cv::Mat::zeros(out.size(), CV_8U);
    cv::Mat three[3] = {zero, planes[1], planes[0]};
    cv::merge(three, 3, out);
  }
  return out;
}

}  // namespace

HeadlessImageWindows::HeadlessImageWindows(std::vector<int> keys, std::string imageFolder,
                                           std::function<void()> onWriteFailure)
    : keys_(std::move(keys)), imageFolder_(std::move(imageFolder)), onWriteFailure_(std::move(onWriteFailure)) {}

// A window that exists already keeps its flags; only the call that creates it sets them.
void HeadlessImageWindows::NamedWindow(const std::string& name, int flags) {
  auto [it, created] = windows_.try_emplace(name);
  if (created) it->second.flags = flags;
}

void HeadlessImageWindows::ShowImage(const std::string& name, const cv::Mat& image) {
  HeadlessWindow& window = windows_[name];
  // A deep copy, because a cv::Mat shares its pixels and the caller may draw the next frame into
  // the same buffer.
  window.lastImage = image.clone();
  // An autosize window follows every image. Any other takes the size of its first image, unless
  // ResizeWindow gave it one earlier, and keeps it after that.
  if (window.width == 0 || window.flags == kWindowAutosize) {
    window.width = image.cols;
    window.height = image.rows;
  }
  if (imageFolder_.empty() || image.empty()) return;
  const std::string path = ImagePath(name);
  // Written beside its place and then renamed over it, so a reader of the folder (a test watching a
  // tool that runs on) always finds a whole picture. The folder is made when missing.
  const std::filesystem::path target = ResolvePath(path);
  // The partial file sits in the same folder, so the rename stays within one file system. It must
  // end in .png because imwrite chooses the format by extension: "Far view" goes to
  // ".Far_view.png.part.png", then to "Far_view.png".
  const std::filesystem::path partial = target.parent_path() / ("." + target.filename().string() + ".part.png");
  std::string reason;
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  if (error) reason = "its folder cannot be made: " + error.message();
  if (reason.empty()) {
    bool written = false;
    // imwrite can fail by returning false or by throwing; both end up as the same failure.
    try {
      written = cv::imwrite(partial.string(), WritableImage(image));
    } catch (const cv::Exception&) {
      written = false;
    }
    if (written) std::filesystem::rename(partial, target, error);
    if (!written || error) {
      // The reason is put together before the clean-up, since remove overwrites error.
      reason = written ? "it cannot be renamed into place: " + error.message() : "the file cannot be written";
      std::filesystem::remove(partial, error);
    }
  }
  if (reason.empty()) return;
  // The counter and the callback take every failure; only the printed line below is held to one
  // per window.
  ++writeFailures_;
  if (onWriteFailure_) onWriteFailure_();
  if (window.writeFailed) return;
  window.writeFailed = true;
  std::printf("Windows: %s: the image of window \"%s\" is not written: %s (not reported again for this window)\n",
              path.c_str(), name.c_str(), reason.c_str());
  std::fflush(stdout);
}

void HeadlessImageWindows::CreateTrackbar(const std::string& bar, const std::string& window, int* value,
                                          int maximum) {
  // Creates the window and the bar when either is missing. Making a bar again under the same name
  // resets its maximum, binding and position.
  HeadlessTrackbar& trackbar = windows_[window].trackbars[bar];
  trackbar.maximum = std::max(0, maximum);
  trackbar.value = value;
  const auto preset = presets_.find(bar);
  // A preset comes before the bound value, and that before 0. A preset of 120 on a bar with
  // maximum 100 gives 100. The maximum was raised to at least 0 above, as clamp needs its lower
  // bound not to exceed its upper.
  trackbar.position = std::clamp(preset != presets_.end() ? preset->second : value ? *value : 0, 0, trackbar.maximum);
  // Written back so that the tool sees the preset or clamped position without reading the bar.
  if (value) *value = trackbar.position;
}

int HeadlessImageWindows::GetTrackbarPos(const std::string& bar, const std::string& window) {
  const auto w = windows_.find(window);
  if (w == windows_.end()) return -1;
  const auto t = w->second.trackbars.find(bar);
  return t == w->second.trackbars.end() ? -1 : t->second.position;
}

void HeadlessImageWindows::SetTrackbarPos(const std::string& bar, const std::string& window, int position) {
  const auto w = windows_.find(window);
  if (w == windows_.end()) return;
  const auto t = w->second.trackbars.find(bar);
  if (t == w->second.trackbars.end()) return;
  HeadlessTrackbar& trackbar = t->second;
  trackbar.position = std::clamp(position, 0, trackbar.maximum);
  // The bound value follows the bar, as it does in the highgui backend through WriteBoundValue.
  if (trackbar.value) *trackbar.value = trackbar.position;
}

// The delay is ignored. Once the list is used up, every further call returns Esc, so a loop that
// ends on Esc does end.
int HeadlessImageWindows::WaitKey(int) { return nextKey_ < keys_.size() ? keys_[nextKey_++] : kKeyEscape; }

void HeadlessImageWindows::MoveWindow(const std::string& name, int x, int y) {
  HeadlessWindow& window = windows_[name];
  window.x = x;
  window.y = y;
}

void HeadlessImageWindows::ResizeWindow(const std::string& name, int width, int height) {
  HeadlessWindow& window = windows_[name];
  window.width = width;
  window.height = height;
}

void HeadlessImageWindows::MinimiseProgramWindow(SDL_Window*) { ++minimiseCount_; }

// The pointer stays valid as long as this object: map nodes do not move and no method erases a
// window.
const HeadlessWindow* HeadlessImageWindows::Window(const std::string& name) const {
  const auto it = windows_.find(name);
  return it == windows_.end() ? nullptr : &it->second;
}

std::string HeadlessImageWindows::ImagePath(const std::string& name) const {
  std::string file = name;
  // The cast matters because isalnum is undefined for negative values, which a plain char can hold
  // for bytes beyond ASCII.
  for (char& c : file)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  return imageFolder_ + "/" + file + ".png";
}

namespace {

// OpenCV's own windows. Its Qt application, once made on the serving thread, lives for the process.
class HighguiImageWindows : public ImageWindows {
 public:
  explicit HighguiImageWindows(std::function<void()> afterCall) : afterCall_(std::move(afterCall)) {}

  void NamedWindow(const std::string& name, int flags) override {
    Call("NamedWindow", [&] { cv::namedWindow(name, flags); });
  }
  void ShowImage(const std::string& name, const cv::Mat& image) override {
    Call("ShowImage", [&] { cv::imshow(name, image); });
  }
  void CreateTrackbar(const std::string& bar, const std::string& window, int* value, int maximum) override {
    // The bound value is written by the trackbar's callback (OpenCV's own value binding is deprecated).
    Call("CreateTrackbar", [&] {
      // The bound pointer travels as the callback's user data. No start value goes in here, so the
      // next line sets the position, held to the bar's range.
      cv::createTrackbar(bar, window, nullptr, maximum, &WriteBoundValue, value);
      if (value) cv::setTrackbarPos(bar, window, std::clamp(*value, 0, std::max(0, maximum)));
    });
  }
  int GetTrackbarPos(const std::string& bar, const std::string& window) override {
    // Stays -1 when the call is refused or throws, the same answer as for a missing bar.
    int position = -1;
    Call("GetTrackbarPos", [&] { position = cv::getTrackbarPos(bar, window); });
    return position;
  }
  void SetTrackbarPos(const std::string& bar, const std::string& window, int position) override {
    Call("SetTrackbarPos", [&] { cv::setTrackbarPos(bar, window, position); });
  }
  int WaitKey(int delayMilliseconds) override {
    // A refused or failed wait reads as "no key" and returns without waiting.
    int key = -1;
    Call("WaitKey", [&] { key = cv::waitKey(delayMilliseconds); });
    return key;
  }
  void MoveWindow(const std::string& name, int x, int y) override {
    Call("MoveWindow", [&] { cv::moveWindow(name, x, y); });
  }
  void ResizeWindow(const std::string& name, int width, int height) override {
    Call("ResizeWindow", [&] { cv::resizeWindow(name, width, height); });
  }
  void MinimiseProgramWindow(SDL_Window* window) override {
    // This is an SDL call, not an OpenCV one, so it passes by the gate: no thread check and no
    // after-call hook.
    if (window) SDL_MinimizeWindow(window);
  }
  const char* BackendName() const override { return "highgui"; }

 private:
  // The path of every OpenCV call: check, run, turn an exception into a printed line, note the Qt
  // application, run the hook. A refused call leaves at once and does not reach the hook.
  template <typename F>
  void Call(const char* what, F&& call) {
    if (!Allowed(what)) return;
    try {
      call();
    } catch (const cv::Exception& error) {
      std::printf("Windows: %s failed: %s\n", what, error.what());
    }
    // OpenCV's first call made its Qt application; from then on that one is ours.
    if (!highguiApplication_) highguiApplication_ = QCoreApplication::instance();
    // Runs after a failed call too, since the call may have changed the current GL context before
    // it threw.
    if (afterCall_) afterCall_();
  }

  bool Allowed(const char* what) {
    QCoreApplication* application = QCoreApplication::instance();
    // Until the first call has been served highguiApplication_ is null, so any Qt application
    // found here belongs to someone else. This test comes before the ownership below, so a call
    // refused here does not claim the windows for its thread.
    if (application && application != highguiApplication_.load()) {
      Refuse(otherApplicationSaid_, what, "while another Qt application (the start-up dialog's) runs");
      return false;
    }
    // The first thread to get this far becomes the owner for the rest of the process, across all
    // instances.
    std::call_once(ownerSet_, [] { owner_ = std::this_thread::get_id(); });
    if (std::this_thread::get_id() != owner_) {
      Refuse(otherThreadSaid_, what, "from a thread other than the one the windows belong to");
      return false;
    }
    return true;
  }

  // One line for the first refusal of each kind: a tool's loop would otherwise repeat it every cycle.
  static void Refuse(std::atomic<bool>& said, const char* what, const char* when) {
    // exchange returns the old value, so only one caller prints even when several threads are
    // refused at once.
    if (said.exchange(true)) return;
    std::printf("Windows: %s %s is ignored (and so are all such calls)\n", what, when);
    std::fflush(stdout);
  }

  static void WriteBoundValue(int position, void* value) {
    if (value) *static_cast<int*>(value) = position;
  }

  std::function<void()> afterCall_;
  // Process-wide, like OpenCV's own window state.
  static inline std::once_flag ownerSet_;
  static inline std::thread::id owner_;
  // Atomic because Allowed reads it on any calling thread, before the owner check.
  static inline std::atomic<QCoreApplication*> highguiApplication_{nullptr};
  static inline std::atomic<bool> otherApplicationSaid_{false};
  static inline std::atomic<bool> otherThreadSaid_{false};
};

// A static inside a function is built on first use, so the hook can be set from anywhere without
// depending on the order of static initialisation.
std::function<void()>& ProgramAfterCall() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

std::unique_ptr<ImageWindows> MakeHighguiImageWindows(std::function<void()> afterCall) {
  return std::make_unique<HighguiImageWindows>(std::move(afterCall));
}

std::optional<int> KeyCodeFromName(std::string_view name) {
  if (name.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(name[0]);
    // isgraph leaves out the space character, which has to be written "space".
    if (std::isgraph(c)) return c;
    return std::nullopt;
  }
  std::string lower(name);
  // Only longer names are lowered; single characters returned above, so "A" stays 65 and "a" 97.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Named {
    const char* name;
    int code;
  };
  static constexpr Named kNames[] = {{"space", 32}, {"esc", 27},  {"escape", 27},   {"enter", 13},
                                     {"return", 13}, {"tab", 9}, {"backspace", 8}};
  for (const Named& named : kNames)
    if (lower == named.name) return named.code;
  return std::nullopt;
}

std::optional<std::vector<int>> ParseKeyList(std::string_view text, std::string* error) {
  std::vector<int> keys;
  // A blank text is an empty list, but an empty entry is an error: "a," fails on the nothing after
  // its comma.
  if (Trim(text).empty()) return keys;
  for (;;) {
    const size_t comma = text.find(',');
    const std::string_view name = Trim(text.substr(0, comma));
    const std::optional<int> code = KeyCodeFromName(name);
    if (!code) {
      if (error) *error = "OXU_KEYS: \"" + std::string(name) + "\" is not a key name";
      return std::nullopt;
    }
    keys.push_back(*code);
    // Must return before the prefix is removed: npos + 1 wraps to 0, so the loop would read the
    // last entry for ever.
    if (comma == std::string_view::npos) return keys;
    text.remove_prefix(comma + 1);
  }
}

namespace {

// A preset's position: a whole number (platform/TextNumber.h). The trackbar holds it to its range (0
// to its maximum), so a position beyond what an int holds is held to the int's range first.
std::optional<int> ParsePresetPosition(std::string_view text) {
  const TextInteger read = ReadTextInteger(text);
  if (read.kind == TextInteger::Kind::None) return std::nullopt;
  return read.value;
}

}  // namespace

std::optional<std::map<std::string, int>> ParseTrackbarList(std::string_view text, std::string* error) {
  std::map<std::string, int> positions;
  if (Trim(text).empty()) return positions;
  for (;;) {
    const size_t comma = text.find(',');
    const std::string_view entry = Trim(text.substr(0, comma));
    const size_t equals = entry.find('=');
    // Splits at the first '='. " Far view = 5 " gives the name "Far view" and the digits "5".
    const std::string_view name = equals == std::string_view::npos ? entry : Trim(entry.substr(0, equals));
    const std::string_view digits = equals == std::string_view::npos ? std::string_view() : Trim(entry.substr(equals + 1));
    const std::optional<int> position = ParsePresetPosition(digits);
    if (name.empty() || !position) {
      if (error) *error = "OXU_TRACKBARS: \"" + std::string(entry) + "\" is not <trackbar>=<position>";
      return std::nullopt;
    }
    // A name given twice keeps its last position: "Far=1,Far=9" leaves 9.
    positions[std::string(name)] = *position;
    if (comma == std::string_view::npos) return positions;
    text.remove_prefix(comma + 1);
  }
}

std::string UnknownTrackbarPresets(const std::map<std::string, int>& presets, std::span<const ToolTrackbar> trackbars,
                                   std::string_view owner) {
  const auto isTrackbar = [&](std::string_view name) {
    return std::any_of(trackbars.begin(), trackbars.end(), [&](const ToolTrackbar& t) { return t.name == name; });
  };
  std::string unknown;
  int count = 0;
  for (const auto& [name, position] : presets) {
    if (isTrackbar(name)) continue;
    // count++ yields 0 for the first name, which therefore gets no comma before it.
    unknown += (count++ ? ", \"" : "\"") + name + "\"";
  }
  if (count == 0) return {};
  std::string names;
  // Lists each name once, in table order, as bars on different windows may share a name. With bars
  // Far and Near, a preset "Neer" gives: "Neer" is not a trackbar of the owner (its trackbars:
  // Far, Near).
  for (size_t k = 0; k < trackbars.size(); ++k) {
    const std::string_view name = trackbars[k].name;
    const bool seen = std::any_of(trackbars.begin(), trackbars.begin() + static_cast<std::ptrdiff_t>(k),
                                  [&](const ToolTrackbar& t) { return t.name == name; });
    if (!seen) names += (names.empty() ? "" : ", ") + std::string(name);
  }
  return "OXU_TRACKBARS: " + unknown + (count == 1 ? " is not a trackbar of " : " are not trackbars of ") +
         std::string(owner) + (names.empty() ? " (it has none)" : " (its trackbars: " + names + ")");
}

std::optional<ImageWindowSettings> ImageWindowSettingsFrom(const std::function<const char*(const char*)>& lookup,
                                                           std::string* error) {
  ImageWindowSettings settings;
  // The display only sets the default; OXU_WINDOWS below overrides it either way. A variable set
  // but empty counts as unset.
  const bool display = IsSet(lookup("DISPLAY")) || IsSet(lookup("WAYLAND_DISPLAY"));
  settings.headless = !display;
  if (const char* backend = lookup("OXU_WINDOWS"); IsSet(backend)) {
    const std::string_view name = backend;
    if (name == "headless") {
      settings.headless = true;
    } else if (name == "highgui") {
      settings.headless = false;
    } else {
      if (error) *error = "OXU_WINDOWS: \"" + std::string(name) + "\" is neither headless nor highgui";
      return std::nullopt;
    }
  }
  if (const char* folder = lookup("OXU_WINDOWS_DIR"); IsSet(folder)) settings.imageFolder = folder;
  if (const char* keys = lookup("OXU_KEYS")) {
    // The parser fills in *error itself, so the first malformed setting ends the reading with its
    // own line.
    std::optional<std::vector<int>> parsed = ParseKeyList(keys, error);
    if (!parsed) return std::nullopt;
    settings.keys = std::move(*parsed);
  }
  if (const char* trackbars = lookup("OXU_TRACKBARS")) {
    std::optional<std::map<std::string, int>> parsed = ParseTrackbarList(trackbars, error);
    if (!parsed) return std::nullopt;
    settings.trackbars = std::move(*parsed);
  }
  return settings;
}

std::optional<ImageWindowSettings> ImageWindowSettingsFromEnvironment(std::string* error) {
  return ImageWindowSettingsFrom([](const char* name) { return std::getenv(name); }, error);
}

// The static is initialised once, even when threads arrive together, so later changes to the
// environment have no effect.
ImageWindows& ProgramImageWindows() {
  // Scenes and tools live until the process ends; so does their window layer.
  static ImageWindows* windows = []() -> ImageWindows* {
    std::string error;
    std::optional<ImageWindowSettings> settings = ImageWindowSettingsFromEnvironment(&error);
    if (!settings) {
      std::printf("%s; the windows follow the display\n", error.c_str());
      // Starts again from the defaults: one malformed setting also drops the folder, keys and
      // presets that were well formed.
      settings = ImageWindowSettings{};
      settings->headless = !IsSet(std::getenv("DISPLAY")) && !IsSet(std::getenv("WAYLAND_DISPLAY"));
    }
    // An image that cannot be written ends the run with code 1 (the run goes on until then).
    if (settings->headless) {
      auto* headless = new HeadlessImageWindows(settings->keys, settings->imageFolder, MarkRunFailed);
      // Has to come before any tool makes its bars, since CreateTrackbar looks presets up only at
      // that moment.
      headless->PresetTrackbars(settings->trackbars);
      return headless;
    }
    // The lambda looks the hook up on each call instead of holding a copy. release() gives up
    // ownership, so the object is not destroyed at exit.
    return MakeHighguiImageWindows([] {
             if (ProgramAfterCall()) ProgramAfterCall()();
           }).release();
  }();
  return *windows;
}

// Assigned without a lock, so no window call may be running on another thread meanwhile.
void SetProgramImageWindowsAfterCall(std::function<void()> hook) { ProgramAfterCall() = std::move(hook); }

}  // namespace oxu
