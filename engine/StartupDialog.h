// The start-up dialog: the viewer picks a display mode and whether to run in a window, then "Run ... "
// starts the show and "Quit" ends the program before anything opens.
//
// The rules behind the dialog are pure functions (mode list, labels, preselection, what "Run ... "
// writes), so they are tested without a display. The dialog itself is a Qt 5 Widgets window with four
// controls in three group boxes: a drop-down of display modes under "Resolution", the "Windowed" toggle
// button (off), "Run ... " (the default button, also Enter) and "Quit" (also Esc, the close box, SIGINT
// and SIGTERM).
//
// Layout: every control sits at a fixed place given in dialog units, which the dialog converts to pixels
// from its font (8-point sans-serif): a horizontal unit is a quarter of the font's average character
// width, a vertical unit an eighth of its height. The dialog is 203 x 88 units, so its proportions stay
// the same at any font size or screen density. Tab order: "Run ... ", "Quit", "Windowed", the drop-down.
//
// Threads: everything here runs on the main thread before the render thread exists.
#pragma once
#include <QDialog>
#include <QRect>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QPushButton;

// One display mode, in pixels.
struct Resolution {
    int width = 0;
    int height = 0;
    bool operator==(const Resolution&) const = default;
};

// The settings the dialog hands to the start-up object.
struct StartupSettings {
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    bool vrEnabled = false;
};

// The modes the dialog lists, from the modes a display reports in its own order: the first
// occurrence of each size, portrait sizes (height greater than width) left out, square ones kept.
std::vector<Resolution> BuildModeList(const std::vector<Resolution>& reported);

// Refills `list` from the primary display's modes (SDL video must be initialised); `window` is not
// needed and may be null.
void EnumerateDisplayModes(std::vector<Resolution>& list, void* window);

// " %d x %d  (16:10)", " %d x %d  (16:9)" or " %d x %d       " by the width / height ratio.
std::string ModeLabel(const Resolution& mode);

// Index of the last 1920 x 1080 entry, else 0.
int PreselectedMode(const std::vector<Resolution>& modes);

// What "Run ... " writes: VR off; full screen unless windowed; the size of the selected entry when
// the selection is valid (else the current size stays); in full screen the desktop size when known.
StartupSettings ApplyRun(StartupSettings settings, const std::vector<Resolution>& modes,
                         int selection, bool windowed, std::optional<Resolution> desktop);

// The desktop mode of display 0, or nothing when SDL cannot tell.
std::optional<Resolution> DesktopMode();

// The answer of the test hook OXU_AUTORUN: "fullscreen" (the dialog's defaults) or "WxH" (Windowed on
// with that size).
struct AutorunAnswer {
    bool windowed = false;
    Resolution size;
};
// Parses the hook's value; on a malformed value returns nothing and says why in *error.
std::optional<AutorunAnswer> ParseAutorun(std::string_view value, std::string* error);
// The settings that answer produces, as "Run ... " would with the preselected entry.
StartupSettings ApplyAutorun(StartupSettings settings, const std::vector<Resolution>& modes,
                             const AutorunAnswer& answer, std::optional<Resolution> desktop);

// The dialog's caption: six spaces, the two groups, the show's title and the event with its year.
inline constexpr const char* kStartupDialogCaption =
    "      Kelpfire & Umbra Sextet :: Oxu Brenlo 3D :: Driftmoor 2017";

// The dialog font's measures that dialog units are based on, in pixels: the average width of the 52
// Latin letters (rounded to the nearest pixel) and the font's height.
struct DialogBaseUnits {
    int averageCharWidth = 0;
    int charHeight = 0;
};
DialogBaseUnits MeasureDialogBaseUnits(const QFont& font);

// A rectangle in dialog units to pixels: x and width by averageCharWidth / 4, y and height by
// charHeight / 8, each rounded to the nearest pixel.
QRect DialogUnitsToPixels(const QRect& units, DialogBaseUnits base);

// Where a window of `size` goes so that it is centred on `cursor` but kept inside `screen` (a window
// larger than the screen keeps its top-left corner on the screen).
QPoint CentreOnCursor(QSize size, QPoint cursor, const QRect& screen);

class StartupDialog : public QDialog {
    Q_OBJECT
public:
    // Fills the drop-down from `modes` and selects PreselectedMode(modes).
    explicit StartupDialog(const std::vector<Resolution>& modes, QWidget* parent = nullptr);

    // The drop-down's current entry (-1 when the list is empty).
    int Selection() const;
    bool Windowed() const;

    QComboBox* ModeBox() const { return modeBox_; }
    QPushButton* WindowedButton() const { return windowedButton_; }
    QPushButton* RunButton() const { return runButton_; }
    QPushButton* QuitButton() const { return quitButton_; }

protected:
    // A new font lays the controls out again in its units.
    void changeEvent(QEvent* event) override;

private:
    void LayOut();

    QComboBox* modeBox_;
    QPushButton* windowedButton_;
    QPushButton* runButton_;
    QPushButton* quitButton_;
};

// Shows the dialog modally, centred on the mouse cursor (needs a QApplication). True for "Run ... " with
// *settings updated, false for "Quit", Esc, the close box, SIGINT or SIGTERM (also one that comes as
// the dialog closes, or one held before it showed: it lets the held signals through once it catches
// them, platform/Process.h; a signal that comes before the dialog's window is exposed closes it once
// it is). While the dialog is open the two signals are caught; the handlers in
// place before come back when it closes.
bool RunStartupDialog(const std::vector<Resolution>& modes, StartupSettings* settings);
