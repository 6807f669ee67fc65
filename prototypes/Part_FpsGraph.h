// The frame-rate graph: three frame-rate logs ("c://temp//1.fps", "2.fps", "3.fps") plotted as line
// strips over a 200 x 100 grid (x the logged scene time in seconds, y the logged frames per second),
// drawn with the fixed-function pipeline into the eye target and post-processed with screen-space
// ambient occlusion. The mouse pans the view, the wheel zooms it. Logs are read once, in Init.
#pragma once
#include "engine/HeadsetView.h"
#include "math/TSpline.h"
#include "math/TVector.h"
#include "prototypes/PrototypeScene.h"
#include "render/TShader.h"

class Part_FpsGraph : public PrototypeScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  TShader material;  // "Material1": loaded, used by no pass
  TShader textured;  // "pointsVRSimpletextured": loaded, used by no pass
  TShader post;      // screen-space ambient occlusion
  TSpline curve1;    // 1.fps, grey
  TSpline curve2;    // 2.fps, pale yellow, half a unit lower
  TSpline curve3;    // 3.fps, violet

  void Init() override;
  void LoadShaders() override;
  void RenderScene(Data_Interface* engine, bool lightPass) override;
  void Render(Data_Interface* engine) override;

  // A log's curve made ready to draw: opened, reduced to a quarter of its points and resampled to
  // eight times as many at equal arc length. Under 4 points it stays as read; 4 to 15 points keep the
  // quarter, because the second step needs 4 points.
  static void SmoothForGraph(TSpline& curve);
  // The camera of the graph for the pointer copies and the wheel: it looks straight down -z at
  // (50 - 25 mx, 50 - 25 my, 0) from 50 w + 70 in front of it.
  static TVector ViewCentre(float mx, float my);
  static float ViewDistance(float wheel);
  // The colour of the vertical grid line at x = i and of the horizontal one at y = i.
  static TVector VerticalLineColour(int i);
  static TVector HorizontalLineColour(int i);
};
