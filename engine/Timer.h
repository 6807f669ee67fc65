// The engine's timers over the platform's high-resolution counter (platform/Clock.h).
//
// Two independent program-wide readings: an accumulating elapsed time and a step timer (time since
// the previous step reading). Both start from counter value 0, so the first call of each returns the
// counter's whole value in seconds. The render loop takes its frame step from GetDeltaTime; the
// elapsed timer is read on the main thread. The state is atomic, so a call from any thread is safe,
// but each timer has one baseline shared by all its callers.
#pragma once

// Accumulated seconds: adds the time since the previous elapsed reading and returns the sum.
float GetElapsedTime();
// Seconds since the previous GetDeltaTime call (computed in double, returned as float).
float GetDeltaTime();
// Accumulated seconds := 0, baseline := now.
void ResetElapsedTime();
// Step baseline := now.
void ResetDeltaTime();
