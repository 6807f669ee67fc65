// Console text colour and clearing, as ANSI escape sequences.
//
// Attributes follow the console's classic numbering: 7 is normal grey text, 12 bright red. Escapes are
// written only when standard output is a terminal, so logs redirected to files stay plain. Clearing
// never spawns a shell. Any thread may call these.
#pragma once

namespace oxu {

constexpr int kConsoleNormal = 7;
constexpr int kConsoleBrightRed = 12;

// The escape sequence for a console attribute (foreground colour in the low four bits), "" if unknown.
const char* ConsoleColourEscape(int attribute);

// Sets the colour of the text that follows on standard output.
void SetConsoleColour(int attribute);

// Clears the terminal and homes the cursor.
void ClearConsole();

}  // namespace oxu
