// The start-up rules (mode list, labels, preselection, what "Run ... " writes, the OXU_AUTORUN hook),
// the dialog-unit layout, and the Qt dialog itself on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <signal.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QFontInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest/QTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "engine/StartupDialog.h"

namespace {

// Checks the start-up choices first as plain functions fed from small tables, then through a real
// dialog. The fixture sees to it that the one QApplication the widget tests share exists before a
// test body builds a dialog. Tests that call RunStartupDialog block inside its event loop, so they
// queue a timer beforehand whose callback finds the dialog as the active modal widget and plays
// the user's part. The signal tests also install their own process-wide handler first and put the
// earlier one back at the end, because a handler outlives the test that set it.
void EnsureApplication() {
    // A function-local static runs its initialiser once, so later calls reuse the same object; Qt
    // allows one application object per process.
    static QApplication* application = [] {
        // Must come before the constructor below, which picks the platform plugin from this
        // variable; set later it would have no effect.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so both
        // are static rather than locals of the lambda.
        static int argc = 1;
        static char name[] = "engine_tests";
        static char* argv[] = {name, nullptr};
        // Not deleted: it stays until the process ends, so widgets of later tests still find it.
        return new QApplication(argc, argv);
    }();
    (void)application;
}

// The nine reported entries shrink to four. A repeated size keeps the place of its first
// appearance, and 1080 x 1920 is dropped because it is taller than wide, while the square 1024 x
// 1024 stays. The list is not sorted by size.
TEST(StartupModes, EachSizeOnceInDisplayOrderWithoutPortraitModes) {
    const std::vector<Resolution> reported = {
        {1920, 1080}, {1920, 1080}, {1280, 720}, {1920, 1080}, {1024, 768},
        {1280, 720},  {1080, 1920}, {1024, 1024}, {1024, 768}};
    const std::vector<Resolution> expected = {{1920, 1080}, {1280, 720}, {1024, 768}, {1024, 1024}};
    EXPECT_EQ(BuildModeList(reported), expected);
    EXPECT_TRUE(BuildModeList({}).empty());
    // A list made up of portrait modes alone ends up empty, so callers must cope with that even
    // when the display reported something.
    EXPECT_TRUE(BuildModeList({{600, 800}}).empty());
}

// The ratio is matched with some tolerance: 1366 / 768 is about 1.779 and 1360 / 768 about 1.771,
// yet both count as 16:9 (1.778). Sizes near neither ratio, such as 1280 x 1024 at 1.25, get
// trailing spaces instead of a ratio, and those spaces are part of the expected text.
TEST(StartupModes, LabelsByAspectRatio) {
    struct Case {
        Resolution mode;
        const char* label;
    } cases[] = {
        {{1920, 1080}, " 1920 x 1080  (16:9)"}, {{1280, 720}, " 1280 x 720  (16:9)"},
        {{1366, 768}, " 1366 x 768  (16:9)"},   {{1360, 768}, " 1360 x 768  (16:9)"},
        {{1680, 1050}, " 1680 x 1050  (16:10)"}, {{1920, 1200}, " 1920 x 1200  (16:10)"},
        {{1024, 768}, " 1024 x 768       "},    {{1280, 1024}, " 1280 x 1024       "},
        {{1024, 1024}, " 1024 x 1024       "},
    };
    for (const Case& c : cases) EXPECT_EQ(ModeLabel(c.mode), c.label);
}

// With two matching entries, at 0 and 2, the later one wins. An empty list also gives 0, which is
// then no valid index, so the result needs a check against the list before it is used.
TEST(StartupModes, PreselectsTheLast1920x1080EntryElseTheFirst) {
    EXPECT_EQ(PreselectedMode({{1280, 720}, {1920, 1080}, {1024, 768}}), 1);
    EXPECT_EQ(PreselectedMode({{1920, 1080}, {800, 600}, {1920, 1080}}), 2);
    EXPECT_EQ(PreselectedMode({{1280, 720}, {1024, 768}}), 0);
    EXPECT_EQ(PreselectedMode({}), 0);
}

TEST(StartupRun, WhatRunWrites) {
    const std::vector<Resolution> modes = {{1920, 1080}, {1280, 720}, {1024, 768}};
    // A size that is in none of the modes, so a result of 2560 x 1440 can have come from the
    // desktop alone and not from the selection.
    const Resolution desktop{2560, 1440};
    struct Case {
        const char* name;
        std::vector<Resolution> modes;
        // May lie outside the list: -1 is what the dialog reports for an empty list, and 7 is past
        // the end of three entries. Both must leave the size at the 1280 x 720 a fresh
        // StartupSettings holds.
        int selection;
        bool windowed;
        // Empty when the desktop's mode is unknown; full screen then falls back to the selected
        // entry, here index 2, 1024 x 768.
        std::optional<Resolution> desktop;
        StartupSettings expected;
    } cases[] = {
        {"full screen takes the desktop size whatever is selected", modes, 2, false, desktop,
         {true, 2560, 1440, false}},
        {"a window takes the selected size", modes, 1, true, desktop, {false, 1280, 720, false}},
        {"full screen without a desktop mode takes the selection", modes, 2, false, std::nullopt,
         {true, 1024, 768, false}},
        {"an empty list keeps the size", {}, -1, true, desktop, {false, 1280, 720, false}},
        {"an invalid selection keeps the size", modes, 7, true, desktop, {false, 1280, 720, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupSettings before;
        // Set beforehand so that the check after the call shows ApplyRun clearing it, not merely
        // leaving a default alone.
        before.vrEnabled = true;
        const StartupSettings after = ApplyRun(before, c.modes, c.selection, c.windowed, c.desktop);
        EXPECT_EQ(after.fullscreen, c.expected.fullscreen);
        EXPECT_EQ(after.width, c.expected.width);
        EXPECT_EQ(after.height, c.expected.height);
        EXPECT_FALSE(after.vrEnabled);
    }
}

// The separator is a lower-case x and both sides need a whole number, with nothing before or
// after. A failed parse returns an empty result and puts its reason into the string passed in.
TEST(StartupAutorun, ParsesFullscreenAndSizes) {
    std::string error;
    auto full = ParseAutorun("fullscreen", &error);
    ASSERT_TRUE(full);
    EXPECT_FALSE(full->windowed);
    auto window = ParseAutorun("640x360", &error);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->windowed);
    EXPECT_EQ(window->size, (Resolution{640, 360}));
    // Whole numbers as every setting reads them: a sign is allowed, what follows must be digits.
    auto signed_ = ParseAutorun("+640x+360", &error);
    ASSERT_TRUE(signed_);
    EXPECT_EQ(signed_->size, (Resolution{640, 360}));
    // The list covers missing sides, zero and negative sizes, a third number, the wrong letter
    // case, a leading space, a doubled sign and a letter O in place of the last zero. 99999 reads
    // as a number but is too large, and 99999999999 does not even fit 32 bits.
    for (const char* bad : {"", "640", "x360", "640x", "0x360", "-640x360", "640x360x2", "640X360",
                            "99999x100", "99999999999x100", " 640x360", "Fullscreen", "640x36O", "+-640x360"}) {
        // Emptied before the call so that the message of the previous bad value cannot satisfy the
        // checks below.
        error.clear();
        EXPECT_FALSE(ParseAutorun(bad, &error)) << bad;
        EXPECT_NE(error.find("OXU_AUTORUN"), std::string::npos) << bad;
        // The message must quote the rejected text as it was given, so that even an empty value
        // shows up, as a pair of quotes.
        EXPECT_NE(error.find(std::string("\"") + bad + "\""), std::string::npos) << error;
    }
}

TEST(StartupAutorun, AnswersAsRunWould) {
    const std::vector<Resolution> modes = {{1280, 720}, {1920, 1080}};
    StartupSettings full = ApplyAutorun({}, modes, {false, {}}, Resolution{1920, 1080});
    EXPECT_TRUE(full.fullscreen);
    EXPECT_EQ(full.width, 1920);
    // Without a desktop size the answer comes from the mode PreselectedMode would choose: index 1,
    // 1920 wide, and not the first entry, 1280 wide.
    full = ApplyAutorun({}, modes, {false, {}}, std::nullopt);
    EXPECT_EQ(full.width, 1920) << "the preselected entry";
    // 640 x 360 is not in the mode list; a window size from the hook is taken as given and not
    // looked up there.
    const StartupSettings window = ApplyAutorun({}, modes, {true, {640, 360}}, Resolution{1920, 1080});
    EXPECT_FALSE(window.fullscreen);
    EXPECT_EQ(window.width, 640);
    EXPECT_EQ(window.height, 360);
}

TEST(StartupLayout, DialogUnitsBecomePixelsRoundedToTheNearest) {
    struct Case {
        DialogBaseUnits base;
        QRect units;
        QRect pixels;
    } cases[] = {
        {{4, 8}, {17, 61, 103, 21}, {17, 61, 103, 21}},
        {{6, 13}, {17, 61, 103, 21}, {26, 99, 155, 34}},  // 25.5, 99.125, 154.5, 34.125
        {{7, 14}, {2, 3, 198, 28}, {4, 5, 347, 49}},      // 3.5, 5.25, 346.5, 49
        {{13, 27}, {0, 0, 203, 88}, {0, 0, 660, 297}},    // 659.75, 297
    };
    for (const Case& c : cases) {
        const QRect pixels = DialogUnitsToPixels(c.units, c.base);
        EXPECT_EQ(pixels, c.pixels) << c.base.averageCharWidth << " x " << c.base.charHeight << ": "
                                    << pixels.x() << ", " << pixels.y() << ", " << pixels.width()
                                    << " x " << pixels.height();
    }
}

// The corner is the cursor minus half the size in whole pixels: 960 - 177 = 783 and 540 - 77 =
// 463. It is then held inside the screen, whose right and bottom limits here are 1920 - 355 = 1565
// and 1080 - 154 = 926. On the second screen 2000 - 177 = 1823 lies left of its edge, so x becomes
// 1920. When the dialog is larger than the screen, the left and top edges win.
TEST(StartupLayout, CentresOnTheCursorInsideTheScreen) {
    const QSize size(355, 154);
    const QRect screen(0, 0, 1920, 1080);
    struct Case {
        const char* name;
        QPoint cursor;
        QRect screen;
        QSize size;
        QPoint expected;
    } cases[] = {
        {"centred on the cursor", {960, 540}, screen, size, {783, 463}},
        {"kept off the left and top edges", {10, 10}, screen, size, {0, 0}},
        {"kept off the right and bottom edges", {1915, 1075}, screen, size, {1565, 926}},
        {"on a second screen", {2000, 500}, {1920, 0, 1280, 1024}, size, {1920, 423}},
        {"larger than the screen", {960, 540}, screen, {2000, 1200}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CentreOnCursor(c.size, c.cursor, c.screen), c.expected);
    }
}

// The 1920 x 1080 entry sits in the middle on purpose of the checks: a dialog that merely selected
// the first or the last mode would give 0 or 2 instead of 1. The third mode differs from both the
// preselected size and the default one, which the modal test relies on.
class StartupDialogTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
    const std::vector<Resolution> modes = {{1280, 720}, {1920, 1080}, {1024, 768}};
};

TEST_F(StartupDialogTest, ControlsStartWithTheModesListedWindowedOffAndRunTheDefault) {
    StartupDialog dialog(modes);
    // Stops the test on a wrong count, since the item texts read next depend on these indices.
    ASSERT_EQ(dialog.ModeBox()->count(), 3);
    EXPECT_EQ(dialog.ModeBox()->itemText(0).toStdString(), " 1280 x 720  (16:9)");
    EXPECT_EQ(dialog.ModeBox()->itemText(2).toStdString(), " 1024 x 768       ");
    EXPECT_EQ(dialog.Selection(), 1);
    EXPECT_TRUE(dialog.WindowedButton()->isCheckable());
    EXPECT_FALSE(dialog.Windowed());
    EXPECT_EQ(dialog.WindowedButton()->text(), "Windowed");
    EXPECT_EQ(dialog.RunButton()->text(), "Run ... ");
    EXPECT_TRUE(dialog.RunButton()->isDefault());
    EXPECT_EQ(dialog.QuitButton()->text(), "Quit");
    EXPECT_FALSE(dialog.QuitButton()->isDefault());
}

TEST_F(StartupDialogTest, CaptionIsSixSpacesThenTheGroupsTheTitleAndTheEvent) {
    StartupDialog dialog(modes);
    const QString caption = dialog.windowTitle();
    // A non-blank right after the six spaces makes their number exact. The pattern then wants text
    // on both sides of an ampersand, the title, and a four-digit year from 1900 to 2099 at the
    // very end.
    const QRegularExpression form(QStringLiteral("^      \\S.*\\S & \\S.*Oxu Brenlo 3D.* (19|20)\\d\\d$"));
    EXPECT_TRUE(form.match(caption).hasMatch()) << '"' << caption.toStdString() << '"';
}

// The template's places in dialog units, and the units of a font as dialog units are defined: a
// quarter of the average width of the 52 Latin letters (to the nearest pixel), an eighth of its height.
struct Place {
    // The widget's Qt object name, by which findChild looks it up; renaming a control in the
    // dialog breaks the lookup.
    const char* name;
    QRect units;
};
// The frames overlap by two units: the first reaches down to 3 + 28 = 31 while the second starts
// at 29, and the second ends at 55 while the third starts at 53.
const Place kTemplatePlaces[] = {
    {"run", {17, 61, 103, 21}},           {"quit", {145, 61, 24, 21}},
    {"windowed", {18, 37, 168, 15}},      {"resolutionGroup", {2, 3, 198, 28}},
    {"windowGroup", {2, 29, 198, 26}},    {"buttonGroup", {2, 53, 198, 34}},
};
// Kept out of the table above because its height of 108 units covers the closed box together with
// its open list, so it cannot be compared with the height of the widget.
const QRect kModesUnits{16, 12, 172, 108};

// Pixels per dialog unit, kept as fractions: rounding belongs after the multiplication, or a unit
// of 1.5 px would put a control 100 units along 50 px off.
struct UnitSize {
    double x;
    double y;
};
UnitSize UnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // The average is rounded to a whole pixel before it is divided by 4. An advance of 338 px
    // gives 338 / 52 = 6.5, rounded to 7, so a unit is 1.75 px wide; the height is divided without
    // such a step.
    return {std::round(letters / 52.0) / 4.0, metrics.height() / 8.0};
}

// One pixel of slack leaves room for rounding: 103 units of 1.5 px are 154.5 px, so both 154 and
// 155 pass.
void ExpectWithinAPixel(int pixels, int units, double unit, const char* what) {
    EXPECT_LE(std::abs(pixels - units * unit), 1.0) << what << ": " << pixels << " px for " << units
                                                    << " units of " << unit << " px";
}

TEST_F(StartupDialogTest, ControlsSitAtTheTemplatePlacesInTheFontsUnits) {
    // 0 stands for the font the dialog chooses itself. The other two sizes are set on a finished
    // dialog, so its controls must be placed anew when the font changes, not just in the
    // constructor.
    for (int points : {0, 13, 20}) {
        SCOPED_TRACE(points ? std::to_string(points) + " pt" : std::string("as built"));
        StartupDialog dialog(modes);
        if (points) {
            QFont larger = dialog.font();
            larger.setPointSize(points);
            dialog.setFont(larger);
        } else {
            EXPECT_EQ(dialog.font().pointSize(), 8);
            // QFontInfo describes the font really in use, which can differ from the one asked for,
            // so a fixed-pitch substitute is noticed here.
            EXPECT_FALSE(QFontInfo(dialog.font()).fixedPitch());
        }
        // Measured after the font change, so the expected places grow with the text.
        const UnitSize unit = UnitsOf(dialog.font());
        ASSERT_GT(unit.x, 0.0);
        for (const Place& place : kTemplatePlaces) {
            SCOPED_TRACE(place.name);
            const QWidget* widget = dialog.findChild<QWidget*>(QLatin1String(place.name));
            ASSERT_NE(widget, nullptr);
            // x() and y() count from the parent's corner, so they can be compared with the
            // template just for direct children of the dialog.
            ASSERT_EQ(widget->parentWidget(), &dialog);
            EXPECT_EQ(widget->font().pointSize(), dialog.font().pointSize());
            ExpectWithinAPixel(widget->x(), place.units.x(), unit.x, "x");
            ExpectWithinAPixel(widget->y(), place.units.y(), unit.y, "y");
            ExpectWithinAPixel(widget->width(), place.units.width(), unit.x, "width");
            ExpectWithinAPixel(widget->height(), place.units.height(), unit.y, "height");
        }
        ExpectWithinAPixel(dialog.width(), 203, unit.x, "dialog width");
        ExpectWithinAPixel(dialog.height(), 88, unit.y, "dialog height");
        EXPECT_GT(dialog.width(), dialog.height());

        // The drop-down: the template's width; the closed box inside the "Resolution" group, and the
        // open list within the template's extent below it.
        const QComboBox* box = dialog.ModeBox();
        ExpectWithinAPixel(box->x(), kModesUnits.x(), unit.x, "drop-down x");
        ExpectWithinAPixel(box->y(), kModesUnits.y(), unit.y, "drop-down y");
        ExpectWithinAPixel(box->width(), kModesUnits.width(), unit.x, "drop-down width");
        const QWidget* group = dialog.findChild<QWidget*>(QStringLiteral("resolutionGroup"));
        // The closed box must fit into its frame, although the template's rectangle for it, 108
        // units tall, reaches far below that frame.
        EXPECT_TRUE(group->geometry().contains(box->geometry())) << box->height() << " px tall";
        // The row height comes from the view because it depends on the font and style, so the
        // number of visible rows has to follow it to stay within the limit below.
        const int rows = box->view()->sizeHintForRow(0);
        EXPECT_LE(box->height() + box->maxVisibleItems() * rows, kModesUnits.height() * unit.y + 1);
    }
}

// PreselectedMode gives 0 for an empty list, but a box without items has no current one. The
// resulting -1 is the value with which ApplyRun keeps the size.
TEST_F(StartupDialogTest, EmptyModeListLeavesNoSelection) {
    StartupDialog dialog({});
    EXPECT_EQ(dialog.ModeBox()->count(), 0);
    EXPECT_EQ(dialog.Selection(), -1);
}

TEST_F(StartupDialogTest, EnterRunsEscapeAndQuitDoNot) {
    struct Case {
        const char* name;
        std::function<void(StartupDialog&)> act;
        int result;
    } cases[] = {
        {"Enter", [](StartupDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, QDialog::Accepted},
        {"Run clicked", [](StartupDialog& d) { QTest::mouseClick(d.RunButton(), Qt::LeftButton); },
         QDialog::Accepted},
        {"Escape", [](StartupDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, QDialog::Rejected},
        {"Quit clicked", [](StartupDialog& d) { QTest::mouseClick(d.QuitButton(), Qt::LeftButton); },
         QDialog::Rejected},
        {"close box", [](StartupDialog& d) { d.close(); }, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupDialog dialog(modes);
        // A new QDialog's result is already 0, the value of Rejected, so without this the Escape,
        // Quit and close cases would pass even if nothing happened.
        dialog.setResult(-1);
        // show() returns at once, unlike exec(), so the test itself can send the input and then
        // read the result.
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        c.act(dialog);
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_FALSE(dialog.isVisible());
    }
}

// The settings start in full screen and the chosen entry, 1024 x 768, is neither the preselected
// nor the default size. The checks therefore pass only if the clicks reached the settings.
TEST_F(StartupDialogTest, RunAfterChoosingAWindowWritesTheChosenSize) {
    StartupSettings settings;
    settings.fullscreen = true;
    // Queued now, it fires once the loop inside RunStartupDialog runs; the call further down does
    // not return until the dialog has closed.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<StartupDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->ModeBox()->setCurrentIndex(2);
        QTest::mouseClick(dialog->WindowedButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->RunButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(RunStartupDialog(modes, &settings));
    EXPECT_FALSE(settings.fullscreen);
    EXPECT_EQ(settings.width, 1024);
    EXPECT_EQ(settings.height, 768);
}

TEST_F(StartupDialogTest, QuitFromTheModalDialogReportsIt) {
    StartupSettings settings;
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<StartupDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(RunStartupDialog(modes, &settings));
    // A run would have written full screen and the preselected width of 1920 at least, so the
    // untouched defaults show that leaving through Escape skips the writing.
    EXPECT_EQ(settings.width, 1280) << "Quit writes nothing";
    EXPECT_FALSE(settings.fullscreen);
}

// Shows the dialog as the active window, with the focus where it starts.
void ShowActive(StartupDialog& dialog) {
    dialog.show();
    // The focus widget belongs to the active window, so the focus and Tab checks need the dialog
    // activated and not merely visible.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

TEST_F(StartupDialogTest, TabGoesRunQuitWindowedModesAndRoundAgain) {
    StartupDialog dialog(modes);
    ShowActive(dialog);
    const QWidget* expected[] = {dialog.RunButton(), dialog.QuitButton(), dialog.WindowedButton(),
                                 dialog.ModeBox(), dialog.RunButton()};
    EXPECT_EQ(QApplication::focusWidget(), expected[0]) << "the focus starts on \"Run ... \"";
    for (size_t i = 1; i < std::size(expected); ++i) {
        // The key goes to whichever widget holds the focus now, so the presses follow on from one
        // another; the fourth has to come back to the first widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected[i]) << "after " << i << " Tab presses";
    }
}

// Enter means "Quit" while that button has the focus, and "Run" from the other three places. On
// "Windowed" it must not act like a click, which would flip the choice just before it is used.
TEST_F(StartupDialogTest, EnterGoesToTheFocusedPushButtonElseToRun) {
    struct Case {
        const char* name;
        std::function<QWidget*(StartupDialog&)> focus;
        int result;
    } cases[] = {
        {"Run ... ", [](StartupDialog& d) { return d.RunButton(); }, QDialog::Accepted},
        {"Windowed", [](StartupDialog& d) { return d.WindowedButton(); }, QDialog::Accepted},
        {"the drop-down", [](StartupDialog& d) { return d.ModeBox(); }, QDialog::Accepted},
        {"Quit", [](StartupDialog& d) { return d.QuitButton(); }, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupDialog dialog(modes);
        dialog.setResult(-1);
        ShowActive(dialog);
        QWidget* focus = c.focus(dialog);
        focus->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_FALSE(dialog.Windowed()) << "Enter toggled \"Windowed\"";
        // The default mark may leave "Run ... " just in the case where "Quit" took the focus.
        EXPECT_TRUE(dialog.RunButton()->isDefault() || focus == dialog.QuitButton());
    }
}

// Does nothing when called. Its address is what counts, as a handler that can be recognised
// afterwards.
void MarkSignal(int) {}

TEST_F(StartupDialogTest, InterruptAndTerminateQuitTheDialogAndPutTheEarlierHandlerBack) {
    for (int number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(number));
        struct sigaction marker {}, before{}, after{};
        marker.sa_handler = &MarkSignal;
        sigemptyset(&marker.sa_mask);
        // Comes before the dialog so that this is the handler it finds and has to put back. It
        // also keeps a signal the dialog misses from ending the whole test process.
        ASSERT_EQ(sigaction(number, &marker, &before), 0);

        // raise() runs inside the dialog's event loop, after the dialog has had the chance to
        // install its own handling.
        QTimer::singleShot(0, [number] { raise(number); });
        // Should the signal leave the dialog open, "Run ... " ends it, so the test fails instead of
        // waiting for ever.
        QTimer fallback;
        fallback.setSingleShot(true);
        QObject::connect(&fallback, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<StartupDialog*>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        fallback.start(10000);
        StartupSettings settings;
        settings.fullscreen = true;
        EXPECT_FALSE(RunStartupDialog(modes, &settings));
        EXPECT_TRUE(settings.fullscreen) << "the signal wrote settings";
        EXPECT_EQ(settings.width, 1280);

        // One call does two things: it puts back the handler from before the test, and it stores
        // in `after` the one RunStartupDialog left behind.
        ASSERT_EQ(sigaction(number, &before, &after), 0);
        EXPECT_EQ(after.sa_handler, &MarkSignal);
    }
}

// A signal that comes as the dialog closes on "Run ... ", once its loop no longer looks at it, still
// ends the dialog as "Quit": without a handler of its own watching by then, it would be lost, and the
// program would play on.
TEST_F(StartupDialogTest, ASignalAsTheDialogClosesOnRunQuitsItAllTheSame) {
    for (int number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(number));
        struct sigaction marker {}, before{};
        marker.sa_handler = &MarkSignal;
        sigemptyset(&marker.sa_mask);
        ASSERT_EQ(sigaction(number, &marker, &before), 0);
        // At once, or (should the dialog not be up yet) after a while, so the test never waits for ever.
        QTimer closer;
        // A repeating timer, unlike the single shots above: a tick that finds no modal dialog does
        // nothing and the next one tries again.
        QObject::connect(&closer, &QTimer::timeout, [number] {
            if (auto* dialog = qobject_cast<StartupDialog*>(QApplication::activeModalWidget())) {
                // The order is the point of the test: accept() first tells the loop to end with
                // success, and the signal then arrives in the same callback, before
                // RunStartupDialog can return.
                dialog->accept();
                raise(number);
            }
        });
        closer.start(0);
        StartupSettings settings;
        settings.fullscreen = true;
        EXPECT_FALSE(RunStartupDialog(modes, &settings));
        EXPECT_TRUE(settings.fullscreen) << "the run's settings were written";
        ASSERT_EQ(sigaction(number, &before, nullptr), 0);
    }
}

}  // namespace
