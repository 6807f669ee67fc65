// Part_KinectTemplateMatch: four experiments that search pictures for a small template image and show
// their stages through the program's window layer:
//   TrackOrbLive             ORB features of "c://temp//template.bmp" matched on the live infrared
//   TrackOrbImages           ORB features of "c://temp//template2.bmp" (halved) matched on the picture
//                            sequence "c://QuillPNG//stream%03d_00001RGB.png", 1 to 30, one a key
//   TrackTemplateImages      (Run) repeated template matches of "c://temp//template2.png" (scaled by
//                            1 / 2.1, upside down) and its upright twin on the sequence, from picture 2
//   TrackTemplateMultiScale  "c://temp//template.bmp" at ten scales matched on the live infrared
// Each prints "Pos: x, y", "match: <score>" or "Max error: <score>   -> <scale>" lines. The first three
// loop for ever and have no exit of their own: their key waits only advance (Esc like any other key),
// and the program ends them from outside (its window closed, Ctrl-C or SIGTERM: code 0). Esc ends
// TrackTemplateMultiScale and the process with code 0. A template that cannot be read ends the run with
// code 1 after one line naming the file. Before walking the sequence, the picture experiments end
// the run with code 1 after one line when none of its pictures can be read, and so they do once 30
// in a row could not be; a picture that cannot be read is named in one line when first met (again
// only after it has been read in between) and skipped. A template larger than the picture it is
// searched in is not matched there (the repeated match says so once for each pair of sizes; the
// multi-scale search skips such scales).
//
// Runs on the calling thread (the render thread when played as a scene: Run on the first Render)
// through the program's window layer (or the one set in `windows`) and never returns.
#pragma once
#include <array>
#include <set>
#include <string>

#include <opencv2/core.hpp>

#include "engine/HeadsetView.h"
#include "tools/CaptureTool.h"
#include "tools/KinectCapture.h"

class Part_KinectTemplateMatch : public CaptureToolScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  [[noreturn]] void Run();
  [[noreturn]] void TrackOrbLive();
  [[noreturn]] void TrackOrbImages();
  [[noreturn]] void TrackTemplateImages();
  [[noreturn]] void TrackTemplateMultiScale();
  // One repeated-match pass over `image` (CV_8UC1, changed: contrast stretched, rectangles drawn):
  // eight searches, `templ` in the even ones and its upside-down copy in the odd ones, each printing
  // "match: <score>" and framing its best place when that scores 0.5 or more; a search that finds
  // nothing so good ends alone, the next one still runs. Returns after a key press.
  void MatchTemplateRepeated(const cv::Mat& templ, cv::Mat& image);

  // The trackbars TrackTemplateMultiScale makes on "Depth", in order: "Near" 0, "Far" 70, "Error" 10,
  // "iBlobSize" 5, "iRed" 10. Run (TrackTemplateImages) makes none.
  static constexpr oxu::ToolTrackbar kMultiScaleTrackbars[] = {{"Near", "Depth", 400},
                                                               {"Far", "Depth", 400},
                                                               {"Error", "Depth", 100},
                                                               {"iBlobSize", "Depth", 300},
                                                               {"iRed", "Depth", 10}};

  KinectCapture* capture = nullptr;
  int frameWidth = 512, frameHeight = 424;
  // The window layer the experiments use instead of the program's, when set.
  oxu::ImageWindows* windows = nullptr;

 protected:
  void RunTool() override;

 private:
  void StartCapture();
  oxu::ImageWindows& Windows() const;

  // The template and picture sizes (template width, height, picture width, height) already named
  // as not fitting.
  std::set<std::array<int, 4>> misfitsNamed_;
};

// The stretch of a picture before repeated matching: v := trunc(clamp(float(v x 1.5) - 128, 0, 255)).
void StretchContrast(cv::Mat& image);
