#include "engine/StartupDialog.h"

#include <SDL2/SDL.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "platform/Process.h"
#include "platform/TextNumber.h"

std::vector<Resolution> BuildModeList(const std::vector<Resolution>& reported) {
    std::vector<Resolution> list;
    for (const Resolution& mode : reported) {
        if (mode.height > mode.width) continue;
        bool known = false;
        for (const Resolution& listed : list) known = known || listed == mode;
        if (!known) list.push_back(mode);
    }
    return list;
}

void EnumerateDisplayModes(std::vector<Resolution>& list, void* /*window*/) {
    std::vector<Resolution> reported;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0) break;
        reported.push_back({mode.w, mode.h});
    }
    list = BuildModeList(reported);
}

std::string ModeLabel(const Resolution& mode) {
    const double ratio = static_cast<double>(mode.width) / static_cast<double>(mode.height);
    const char* format = " %d x %d       ";
    if (std::fabs(ratio - 1.6) < 0.01)
        format = " %d x %d  (16:10)";
    else if (std::fabs(ratio - 16.0 / 9.0) < 0.01)
        format = " %d x %d  (16:9)";
    char text[64];
    std::snprintf(text, sizeof text, format, mode.width, mode.height);
    return text;
}

int PreselectedMode(const std::vector<Resolution>& modes) {
    int selected = 0;
    for (size_t i = 0; i < modes.size(); ++i)
        if (modes[i] == Resolution{1920, 1080}) selected = static_cast<int>(i);
    return selected;
}

StartupSettings ApplyRun(StartupSettings settings, const std::vector<Resolution>& modes,
                         int selection, bool windowed, std::optional<Resolution> desktop) {
    settings.vrEnabled = false;
    settings.fullscreen = !windowed;
    if (selection >= 0 && selection < static_cast<int>(modes.size())) {
        settings.width = modes[static_cast<size_t>(selection)].width;
        settings.height = modes[static_cast<size_t>(selection)].height;
    }
    if (settings.fullscreen && desktop) {
        settings.width = desktop->width;
        settings.height = desktop->height;
    }
    return settings;
}

std::optional<Resolution> DesktopMode() {
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return std::nullopt;
    return Resolution{mode.w, mode.h};
}

std::optional<AutorunAnswer> ParseAutorun(std::string_view value, std::string* error) {
    if (value == "fullscreen") return AutorunAnswer{false, {}};
    constexpr int kLargest = 16384;
    const size_t cross = value.find('x');
    int width = 0, height = 0;
    bool ok = cross != std::string_view::npos;
    if (ok) {
        // The whole-number rule of every setting (platform/TextNumber.h).
        const oxu::TextInteger w = oxu::ReadTextInteger(value.substr(0, cross));
        const oxu::TextInteger h = oxu::ReadTextInteger(value.substr(cross + 1));
        width = w.value;
        height = h.value;
        ok = w.Read() && h.Read() && width > 0 && height > 0 && width <= kLargest && height <= kLargest;
    }
    if (!ok) {
        if (error)
            *error = "OXU_AUTORUN: \"" + std::string(value) +
                     "\" is neither \"fullscreen\" nor a size WxH from 1x1 to 16384x16384";
        return std::nullopt;
    }
    return AutorunAnswer{true, {width, height}};
}

StartupSettings ApplyAutorun(StartupSettings settings, const std::vector<Resolution>& modes,
                             const AutorunAnswer& answer, std::optional<Resolution> desktop) {
    settings = ApplyRun(settings, modes, PreselectedMode(modes), answer.windowed, desktop);
    if (answer.windowed) {
        settings.width = answer.size.width;
        settings.height = answer.size.height;
    }
    return settings;
}

DialogBaseUnits MeasureDialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

namespace {

int Scale(int units, int base, int divisor) {
    return static_cast<int>(std::lround(static_cast<double>(units) * base / divisor));
}

}  // namespace

QRect DialogUnitsToPixels(const QRect& units, DialogBaseUnits base) {
    return {Scale(units.x(), base.averageCharWidth, 4), Scale(units.y(), base.charHeight, 8),
            Scale(units.width(), base.averageCharWidth, 4), Scale(units.height(), base.charHeight, 8)};
}

QPoint CentreOnCursor(QSize size, QPoint cursor, const QRect& screen) {
    const int x = std::max(screen.left(), std::min(cursor.x() - size.width() / 2,
                                                   screen.left() + screen.width() - size.width()));
    const int y = std::max(screen.top(), std::min(cursor.y() - size.height() / 2,
                                                  screen.top() + screen.height() - size.height()));
    return {x, y};
}

namespace {

// The dialog's places in dialog units (x, y, width, height).
constexpr QRect kDialogSize{0, 0, 203, 88};
constexpr QRect kRunPlace{17, 61, 103, 21};
constexpr QRect kQuitPlace{145, 61, 24, 21};
constexpr QRect kWindowedPlace{18, 37, 168, 15};
// The drop-down's height is the extent of its open list; the closed box is as tall as its style needs.
constexpr QRect kModesPlace{16, 12, 172, 108};
constexpr QRect kResolutionGroupPlace{2, 3, 198, 28};
constexpr QRect kWindowGroupPlace{2, 29, 198, 26};
constexpr QRect kButtonGroupPlace{2, 53, 198, 34};

QFont DialogFont() {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

QGroupBox* MakeGroup(const QString& title, const char* name, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QLatin1String(name));
    return group;
}

// "Run ... " and "Quit" are flat: a plain one-pixel frame without bevel, two pixels for the default
// button, darker while pressed.
constexpr const char* kFlatButtonStyle =
    "QPushButton[flat=\"true\"] { border: 1px solid palette(shadow); background: palette(button); }"
    "QPushButton[flat=\"true\"]:default { border: 2px solid palette(shadow); }"
    "QPushButton[flat=\"true\"]:pressed { background: palette(mid); }"
    "QPushButton[flat=\"true\"]:focus { color: palette(highlight); }";

// A push button with the focus takes Enter, as the default button does while no push button has it.
QPushButton* MakeButton(const QString& text, const char* name, bool takesEnterWithFocus,
                        QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(takesEnterWithFocus);
    return button;
}

}  // namespace

StartupDialog::StartupDialog(const std::vector<Resolution>& modes, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kStartupDialogCaption));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // The group boxes first, so they lie under the controls drawn inside their frames; the controls
    // are the dialog's own children, created in tab order.
    MakeGroup(QStringLiteral("Resolution"), "resolutionGroup", this);
    MakeGroup(QString(), "windowGroup", this);
    MakeGroup(QString(), "buttonGroup", this);

    runButton_ = MakeButton(QStringLiteral("Run ... "), "run", true, this);
    runButton_->setDefault(true);
    runButton_->setFlat(true);
    quitButton_ = MakeButton(QStringLiteral("Quit"), "quit", true, this);
    quitButton_->setFlat(true);
    windowedButton_ = MakeButton(QStringLiteral("Windowed"), "windowed", false, this);
    windowedButton_->setCheckable(true);
    windowedButton_->setChecked(false);
    modeBox_ = new QComboBox(this);
    modeBox_->setObjectName(QStringLiteral("modes"));
    for (const Resolution& mode : modes)
        modeBox_->addItem(QString::fromStdString(ModeLabel(mode)));
    if (!modes.empty()) modeBox_->setCurrentIndex(PreselectedMode(modes));

    setTabOrder(runButton_, quitButton_);
    setTabOrder(quitButton_, windowedButton_);
    setTabOrder(windowedButton_, modeBox_);

    connect(runButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(quitButton_, &QPushButton::clicked, this, &QDialog::reject);

    setStyleSheet(QLatin1String(kFlatButtonStyle));
    setFont(DialogFont());
    LayOut();
    runButton_->setFocus();
}

void StartupDialog::LayOut() {
    // A widget with a style sheet does not follow its parent's font, so every control gets it here.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setFont(font());
    const DialogBaseUnits base = MeasureDialogBaseUnits(font());
    auto place = [base](QWidget* widget, const QRect& units) {
        widget->setGeometry(DialogUnitsToPixels(units, base));
    };
    place(findChild<QGroupBox*>(QStringLiteral("resolutionGroup")), kResolutionGroupPlace);
    place(findChild<QGroupBox*>(QStringLiteral("windowGroup")), kWindowGroupPlace);
    place(findChild<QGroupBox*>(QStringLiteral("buttonGroup")), kButtonGroupPlace);
    place(runButton_, kRunPlace);
    place(quitButton_, kQuitPlace);
    place(windowedButton_, kWindowedPlace);

    const QRect modes = DialogUnitsToPixels(kModesPlace, base);
    const int boxHeight = std::min(modeBox_->sizeHint().height(), modes.height());
    modeBox_->setGeometry(modes.x(), modes.y(), modes.width(), boxHeight);
    const int rowHeight = std::max(1, modeBox_->view()->sizeHintForRow(0));
    modeBox_->setMaxVisibleItems(std::max(1, (modes.height() - boxHeight) / rowHeight));

    setFixedSize(DialogUnitsToPixels(kDialogSize, base).size());
}

void StartupDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange) LayOut();
}

int StartupDialog::Selection() const { return modeBox_->currentIndex(); }

bool StartupDialog::Windowed() const { return windowedButton_->isChecked(); }

namespace {

// Ends the dialog as "Quit" does, but not before its window is on the screen. On a display without a
// window manager Qt gives a new window the input focus when the server reports it mapped; a dialog
// hidden before that report is read (a signal that came as it showed) gets the focus call all the
// same, for a window no longer mapped, and the server's refusal (BadMatch) reaches the console. So
// a quit asked for before the window is exposed waits for its exposure, or for kLongestWait should
// the window never show.
class QuitOnceShown : public QObject {
public:
    explicit QuitOnceShown(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}

    void Request() {
        QWindow* window = dialog_->windowHandle();
        if (!window || window->isExposed()) {
            dialog_->reject();
            return;
        }
        if (waiting_) return;
        waiting_ = true;
        window->installEventFilter(this);
        QTimer::singleShot(kLongestWait, this, [this] { dialog_->reject(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Queued: the exposure is handled whole before the window goes.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            QMetaObject::invokeMethod(dialog_, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }

private:
    static constexpr int kLongestWait = 5000;  // milliseconds
    QDialog* dialog_;
    bool waiting_ = false;
};

// SIGINT and SIGTERM while the dialog is open end it as "Quit" does. The handler only writes to a
// pipe (all it may safely do); the dialog's event loop reads the pipe and rejects the dialog.
// Construction installs the handlers and then lets through the signals the program held until now
// (platform/Process.h), so one sent before the dialog showed ends it too; Stop puts the earlier
// handlers (SDL's, which turn the signals into a quit event for the main loop) back and says whether
// a signal came that the dialog's loop did not see, as one may while the dialog closes. One instance
// at a time.
class QuitOnSignals {
public:
    explicit QuitOnSignals(QDialog* dialog) {
        if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
            std::printf("Start-up dialog: cannot watch SIGINT and SIGTERM (%s).\n", std::strerror(errno));
            pipe_[0] = pipe_[1] = -1;
            oxu::ReleaseStopSignals();
            return;
        }
        writeEnd_ = pipe_[1];
        notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
        auto* quit = new QuitOnceShown(dialog);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, dialog, [this, quit] {
            if (Drain()) quit->Request();
        });
        struct sigaction action {};
        action.sa_handler = &QuitOnSignals::Handle;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous_[i]);
        oxu::ReleaseStopSignals();
    }
    ~QuitOnSignals() { Stop(); }
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    // Whether a signal came since the dialog's loop last looked; from here on the earlier handlers act.
    bool Stop() {
        if (pipe_[0] < 0) return false;
        for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
        writeEnd_ = -1;
        notifier_.reset();
        const bool signalled = Drain();
        close(pipe_[0]);
        close(pipe_[1]);
        pipe_[0] = pipe_[1] = -1;
        return signalled;
    }

private:
    static void Handle(int) {
        const int saved = errno;
        const int fd = writeEnd_;
        if (fd >= 0) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
        }
        errno = saved;
    }

    // Empties the pipe; whether it held anything.
    bool Drain() {
        bool any = false;
        char drained[16];
        while (read(pipe_[0], drained, sizeof drained) > 0) any = true;
        return any;
    }

    static constexpr int kSignals[] = {SIGINT, SIGTERM};
    static inline volatile sig_atomic_t writeEnd_ = -1;
    int pipe_[2] = {-1, -1};
    struct sigaction previous_[std::size(kSignals)] {};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

bool RunStartupDialog(const std::vector<Resolution>& modes, StartupSettings* settings) {
    StartupDialog dialog(modes);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog.move(CentreOnCursor(dialog.size(), QCursor::pos(), screen->availableGeometry()));
    QuitOnSignals signalWatch(&dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (signalWatch.Stop() || !accepted) return false;
    *settings = ApplyRun(*settings, modes, dialog.Selection(), dialog.Windowed(), DesktopMode());
    return true;
}
