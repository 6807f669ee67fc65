// A virtual X display of one test's own: an Xvfb server (no window manager on it) on a display number
// the server picks free, so tests side by side never share one. A test that sends keys, or moves the
// keyboard focus, runs its program here: on a shared display a window that another test's program maps
// can take the focus between the moment a key is aimed at a window and the moment the server delivers
// it (xdotool sends a key to the focused window through XTEST, which goes wherever the focus is then),
// and a key held down repeats into whichever window has the focus.
#pragma once
#include <sys/types.h>

#include <string>

namespace oxu::test {

class VirtualDisplay {
 public:
  // Starts the server with one screen of width x height at 24 bits and waits, up to 30 s, until it
  // accepts connections. Name() is empty when it could not be started (Xvfb missing or failing).
  // The server is asked to end with the thread that made it, should the test die without its
  // destructor: make it on the thread that outlives its use.
  VirtualDisplay(int width, int height);
  // Ends the server and reaps it.
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // The display's name, as DISPLAY takes it (":<number>"); empty when the server did not start.
  const std::string& Name() const { return name_; }
  // The environment entry that puts a program on this display ("DISPLAY=:<number>").
  std::string Setting() const { return "DISPLAY=" + name_; }

  // True when an Xvfb server can be started here (the program is on the search path).
  static bool Installed();

 private:
  pid_t server_ = -1;
  std::string name_;
};

}  // namespace oxu::test
