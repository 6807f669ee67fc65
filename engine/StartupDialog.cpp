#include "engine/StartupDialog.h"

#include <SDL2/SDL.h>

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <cstdio>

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
        const char* begin = value.data();
        const char* middle = begin + cross;
        const char* end = begin + value.size();
        const auto w = std::from_chars(begin, middle, width);
        const auto h = std::from_chars(middle + 1, end, height);
        ok = w.ec == std::errc() && w.ptr == middle && h.ec == std::errc() && h.ptr == end &&
             width > 0 && height > 0 && width <= kLargest && height <= kLargest;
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

StartupDialog::StartupDialog(const std::vector<Resolution>& modes, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("      Oxu Brenlo 3D"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* resolutionGroup = new QGroupBox(QStringLiteral("Resolution"), this);
    modeBox_ = new QComboBox(resolutionGroup);
    modeBox_->setObjectName(QStringLiteral("modes"));
    for (const Resolution& mode : modes)
        modeBox_->addItem(QString::fromStdString(ModeLabel(mode)));
    if (!modes.empty()) modeBox_->setCurrentIndex(PreselectedMode(modes));
    auto* resolutionLayout = new QVBoxLayout(resolutionGroup);
    resolutionLayout->addWidget(modeBox_);

    auto* windowGroup = new QGroupBox(this);
    windowedButton_ = new QPushButton(QStringLiteral("Windowed"), windowGroup);
    windowedButton_->setObjectName(QStringLiteral("windowed"));
    windowedButton_->setCheckable(true);
    windowedButton_->setChecked(false);
    windowedButton_->setAutoDefault(false);
    auto* windowLayout = new QVBoxLayout(windowGroup);
    windowLayout->addWidget(windowedButton_);

    auto* buttonGroup = new QGroupBox(this);
    runButton_ = new QPushButton(QStringLiteral("Run ... "), buttonGroup);
    runButton_->setObjectName(QStringLiteral("run"));
    runButton_->setDefault(true);
    runButton_->setFlat(true);
    quitButton_ = new QPushButton(QStringLiteral("Quit"), buttonGroup);
    quitButton_->setObjectName(QStringLiteral("quit"));
    quitButton_->setAutoDefault(false);
    quitButton_->setFlat(true);
    auto* buttonLayout = new QHBoxLayout(buttonGroup);
    buttonLayout->addWidget(runButton_, 4);
    buttonLayout->addWidget(quitButton_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(resolutionGroup);
    layout->addWidget(windowGroup);
    layout->addWidget(buttonGroup);

    connect(runButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(quitButton_, &QPushButton::clicked, this, &QDialog::reject);
    runButton_->setFocus();
}

int StartupDialog::Selection() const { return modeBox_->currentIndex(); }

bool StartupDialog::Windowed() const { return windowedButton_->isChecked(); }

bool RunStartupDialog(const std::vector<Resolution>& modes, StartupSettings* settings) {
    StartupDialog dialog(modes);
    if (dialog.exec() != QDialog::Accepted) return false;
    *settings = ApplyRun(*settings, modes, dialog.Selection(), dialog.Windowed(), DesktopMode());
    return true;
}
