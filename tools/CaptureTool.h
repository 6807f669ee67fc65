// What the capture tools share besides the capture itself: minimising the program's window while a
// tool owns the screen, and the console's integer prompt. Called on the tool's own thread.
#pragma once

struct Data_Interface;

// Minimises the window of the engine's renderer through the program's window layer (nothing when
// there is no engine or renderer).
void MinimiseEngineWindow(Data_Interface* engine);

// The console's integer answer to `prompt` (printed without a line end): the first integer standard
// input gives, or `fallback` when it gives none (end of input, or no number).
int PromptInteger(const char* prompt, int fallback);
