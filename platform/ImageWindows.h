// The one layer through which scenes and tools use OpenCV windows: named windows, shown images,
// trackbars, wait-key, moving, resizing, and minimising the program's own window while a tool owns
// the screen. Two backends behind one interface:
//
// - highgui: OpenCV's own windows (Qt on this system). OpenCV makes its own Qt application on the
//   thread of its first window call and marshals later calls from other threads to that thread,
//   which deadlocks a caller whose owning thread runs no event loop. So the backend serves the first
//   thread that calls it and refuses (one line, no effect) calls from any other; it refuses every call
//   while another Qt application lives (the start-up dialog's), so OpenCV never attaches to it; and
//   it runs an after-call hook after each call, with which the render thread makes its GL context
//   current again.
// - headless: no window at all. It keeps the last image shown in each window (written as
//   "<folder>/<window>.png" when an image folder is set; the folder and its parents are made when
//   missing), keeps trackbar positions, and its wait-key returns the keys of a list in order and then
//   Esc, at once: nothing blocks. An image that cannot be written is reported in one line, once per
//   window, and counted; the program's instance then ends the run with code 1 (MarkRunFailed).
//
// The program's instance (ProgramImageWindows) is headless when there is no display (neither DISPLAY
// nor WAYLAND_DISPLAY set) or OXU_WINDOWS=headless, highgui otherwise (or with OXU_WINDOWS=highgui);
// OXU_WINDOWS_DIR is the headless image folder, OXU_KEYS (a comma list of key names, see
// KeyCodeFromName) the headless keys and OXU_TRACKBARS (a comma list of <trackbar>=<position>) the
// positions the headless trackbars of those names take when they are made, as if moved at once.
// A tool makes its trackbars from a table of them (ToolTrackbar, CreateTrackbars), so the program
// knows before the tool runs which names a preset may take (UnknownTrackbarPresets).
//
// Threads: an object is used from one thread at a time; the highgui backend from one thread only.
#pragma once
#include <concepts>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;

namespace oxu {

// NamedWindow flags, as OpenCV's: a window the viewer can resize, or one sized to its image.
constexpr int kWindowResizable = 0;
constexpr int kWindowAutosize = 1;
constexpr int kKeyEscape = 27;

class ImageWindows {
 public:
  virtual ~ImageWindows() = default;
  virtual void NamedWindow(const std::string& name, int flags) = 0;
  // Shows `image` in the window `name`, creating the window (sized to the image) when it is new.
  virtual void ShowImage(const std::string& name, const cv::Mat& image) = 0;
  // A trackbar from 0 to `maximum` on `window`, starting at *value; moving it writes *value (value
  // may be null). *value must outlive the window.
  virtual void CreateTrackbar(const std::string& bar, const std::string& window, int* value, int maximum) = 0;
  // The position, or -1 for a trackbar that does not exist.
  virtual int GetTrackbarPos(const std::string& bar, const std::string& window) = 0;
  virtual void SetTrackbarPos(const std::string& bar, const std::string& window, int position) = 0;
  // Waits up to delay milliseconds (for ever when delay <= 0) for a key; its code, or -1 for none.
  virtual int WaitKey(int delayMilliseconds) = 0;
  virtual void MoveWindow(const std::string& name, int x, int y) = 0;
  virtual void ResizeWindow(const std::string& name, int width, int height) = 0;
  // Minimises the program's own window (no effect on a null window).
  virtual void MinimiseProgramWindow(SDL_Window* window) = 0;
  virtual const char* BackendName() const = 0;
};

// One trackbar of a tool's table: its name, the window it sits on and its maximum (it runs from 0;
// it starts at the value it is bound to).
struct ToolTrackbar {
  std::string_view name;
  std::string_view window;
  int maximum = 0;
};

// Makes the trackbars of a table in its order, the k-th bound to the k-th value.
template <std::size_t N, std::same_as<int>... Values>
void CreateTrackbars(ImageWindows& windows, const ToolTrackbar (&trackbars)[N], Values*... values) {
  static_assert(sizeof...(Values) == N, "one bound value for each trackbar");
  int* const bound[] = {values...};
  for (std::size_t k = 0; k < N; ++k)
    windows.CreateTrackbar(std::string(trackbars[k].name), std::string(trackbars[k].window), bound[k],
                           trackbars[k].maximum);
}

// The line that refuses the presets (OXU_TRACKBARS) no trackbar of `trackbars` takes, naming each of
// them and `owner` (the scene or tool the run plays); empty when every preset names one of them.
std::string UnknownTrackbarPresets(const std::map<std::string, int>& presets, std::span<const ToolTrackbar> trackbars,
                                   std::string_view owner);

// What a trackbar of the headless backend holds.
struct HeadlessTrackbar {
  int position = 0;
  int maximum = 0;
  int* value = nullptr;
};

// What a window of the headless backend holds.
struct HeadlessWindow {
  int flags = kWindowAutosize;
  cv::Mat lastImage;  // a copy of the last image shown; empty before the first
  int x = 0, y = 0;
  int width = 0, height = 0;  // set by ResizeWindow, else the last image's size
  std::map<std::string, HeadlessTrackbar> trackbars;
  bool writeFailed = false;  // an image of this window could not be written (reported once)
};

class HeadlessImageWindows : public ImageWindows {
 public:
  // keys: the codes WaitKey returns, in order, before Esc. An empty imageFolder writes no file.
  // onWriteFailure (may be empty) runs on every image that could not be written.
  HeadlessImageWindows(std::vector<int> keys, std::string imageFolder, std::function<void()> onWriteFailure = {});

  void NamedWindow(const std::string& name, int flags) override;
  void ShowImage(const std::string& name, const cv::Mat& image) override;
  void CreateTrackbar(const std::string& bar, const std::string& window, int* value, int maximum) override;
  int GetTrackbarPos(const std::string& bar, const std::string& window) override;
  void SetTrackbarPos(const std::string& bar, const std::string& window, int position) override;
  int WaitKey(int delayMilliseconds) override;
  void MoveWindow(const std::string& name, int x, int y) override;
  void ResizeWindow(const std::string& name, int width, int height) override;
  void MinimiseProgramWindow(SDL_Window* window) override;
  const char* BackendName() const override { return "headless"; }

  // Positions by trackbar name that CreateTrackbar takes, over the caller's start value (held to the
  // bar's range), for a trackbar of that name in any window.
  void PresetTrackbars(std::map<std::string, int> positions) { presets_ = std::move(positions); }

  // The window of that name; null when it was never created.
  const HeadlessWindow* Window(const std::string& name) const;
  int MinimiseCount() const { return minimiseCount_; }
  // The images that could not be written, over all windows.
  int WriteFailures() const { return writeFailures_; }
  // The file an image of window `name` is written to: the folder, then the name with every
  // character other than letters, digits, '-' and '_' made '_', then ".png".
  std::string ImagePath(const std::string& name) const;

 private:
  std::map<std::string, HeadlessWindow> windows_;
  std::vector<int> keys_;
  size_t nextKey_ = 0;
  std::string imageFolder_;
  std::function<void()> onWriteFailure_;
  std::map<std::string, int> presets_;
  int minimiseCount_ = 0;
  int writeFailures_ = 0;
};

// The highgui backend; afterCall (may be empty) runs after every call it passes to OpenCV.
std::unique_ptr<ImageWindows> MakeHighguiImageWindows(std::function<void()> afterCall);

// The key code of a key name: a single character stands for itself ("a" 97, "A" 65, "1" 49);
// "space" 32, "esc" or "escape" 27, "enter" or "return" 13, "tab" 9, "backspace" 8 (any letter
// case). Nothing for any other name.
std::optional<int> KeyCodeFromName(std::string_view name);

// Parses a comma list of key names (spaces around names ignored; an empty text is no key). Nothing,
// with one line in *error naming the bad entry, when an entry is not a key name.
std::optional<std::vector<int>> ParseKeyList(std::string_view text, std::string* error);

// Parses a comma list of <trackbar>=<position> (spaces around entries ignored; an empty text is no
// entry): a name of one character or more without '=' or ',', and a position of decimal digits with
// an optional sign ("Far=-5"): the trackbar holds the position to its range, so one beyond an int's
// range is held to that range here. Nothing, with one line in *error naming the bad entry, otherwise.
std::optional<std::map<std::string, int>> ParseTrackbarList(std::string_view text, std::string* error);

struct ImageWindowSettings {
  bool headless = false;
  std::string imageFolder;
  std::vector<int> keys;
  std::map<std::string, int> trackbars;
};

// The settings from an environment (lookup returns null for an unset name): OXU_WINDOWS ("headless",
// "highgui" or unset), OXU_WINDOWS_DIR, OXU_KEYS, OXU_TRACKBARS, DISPLAY, WAYLAND_DISPLAY. Nothing,
// with one line in *error, when OXU_WINDOWS, OXU_KEYS or OXU_TRACKBARS is malformed.
std::optional<ImageWindowSettings> ImageWindowSettingsFrom(const std::function<const char*(const char*)>& lookup,
                                                           std::string* error);
// The same from the process environment.
std::optional<ImageWindowSettings> ImageWindowSettingsFromEnvironment(std::string* error);

// The program's window layer, made on first use from the process environment (a malformed setting
// prints its line and counts as unset). The program checks the settings at start-up.
ImageWindows& ProgramImageWindows();
// The hook the program's highgui backend runs after each call (the render thread sets it to make its
// GL context current again); set it before the first window call.
void SetProgramImageWindowsAfterCall(std::function<void()> hook);

}  // namespace oxu
