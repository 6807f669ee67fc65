// The render thread's stereo body: starts the renderer on its headset path, loads the current scene
// as the desktop loop does (shared programs and fields, progress callback, Init and PostInit), then
// every frame keeps the music playing (as the desktop loop does), updates the poses, takes the
// input, runs the scene's Update once, renders the left and the right eye and hands both to the
// headset, the companion window showing the left eye.
//
// The test hooks of the desktop loop apply: OXU_FIXED_STEP is every frame's step, as on the desktop
// (neither the touchpad's time scale nor the step limits apply to it), OXU_CAPTURE writes the left
// eye's finished picture, and a scene played alone (OXU_SCENE) or a tool (OXU_TOOL) runs and ends as
// there.
#pragma once
#include <optional>

#include "engine/RenderLoop.h"

// Thread body started detached by Entrypoint::Init when the headset is asked for. Returns only when
// renderEntrypoint is null; a renderer that cannot start ends the process with a non-zero code, a
// scene played alone that is over with code 0, a tool with its own code.
void RenderLoopVR();

namespace oxu {

// The stereo step: raw seconds times the time scale; a step over 1 s counts as 0.01 s, one under
// 0.001 s as 0.001 s, so scene clocks neither jump nor stand still.
float StereoStep(float raw, float timeScale);

// The step of a stereo frame: the fixed step when there is one, whole (so a run on the headset
// reaches each capture time in the frames the desktop does, whatever the controller's touchpad
// does); else the measured seconds through StereoStep.
float StereoFrameStep(float measured, float timeScale, std::optional<float> fixedStep);

// The one-time start-up on e: the headset start-up (companion window, targets at the headset's size)
// and the shared scene loading. False when the renderer could not start (the reason is printed).
bool RenderLoopVRStartUp(Entrypoint& e, RenderLoopState& state);

// One stereo frame on e.
void RenderLoopVRFrame(Entrypoint& e, RenderLoopState& state);

}  // namespace oxu
