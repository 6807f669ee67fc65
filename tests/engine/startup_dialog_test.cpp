// The start-up rules (mode list, labels, preselection, what "Run ... " writes, the OXU_AUTORUN hook)
// and the Qt dialog itself on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "engine/StartupDialog.h"

namespace {

void EnsureApplication() {
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "engine_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)application;
}

TEST(StartupModes, EachSizeOnceInDisplayOrderWithoutPortraitModes) {
    const std::vector<Resolution> reported = {
        {1920, 1080}, {1920, 1080}, {1280, 720}, {1920, 1080}, {1024, 768},
        {1280, 720},  {1080, 1920}, {1024, 1024}, {1024, 768}};
    const std::vector<Resolution> expected = {{1920, 1080}, {1280, 720}, {1024, 768}, {1024, 1024}};
    EXPECT_EQ(BuildModeList(reported), expected);
    EXPECT_TRUE(BuildModeList({}).empty());
    EXPECT_TRUE(BuildModeList({{600, 800}}).empty());
}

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

TEST(StartupModes, PreselectsTheLast1920x1080EntryElseTheFirst) {
    EXPECT_EQ(PreselectedMode({{1280, 720}, {1920, 1080}, {1024, 768}}), 1);
    EXPECT_EQ(PreselectedMode({{1920, 1080}, {800, 600}, {1920, 1080}}), 2);
    EXPECT_EQ(PreselectedMode({{1280, 720}, {1024, 768}}), 0);
    EXPECT_EQ(PreselectedMode({}), 0);
}

TEST(StartupRun, WhatRunWrites) {
    const std::vector<Resolution> modes = {{1920, 1080}, {1280, 720}, {1024, 768}};
    const Resolution desktop{2560, 1440};
    struct Case {
        const char* name;
        std::vector<Resolution> modes;
        int selection;
        bool windowed;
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
        before.vrEnabled = true;
        const StartupSettings after = ApplyRun(before, c.modes, c.selection, c.windowed, c.desktop);
        EXPECT_EQ(after.fullscreen, c.expected.fullscreen);
        EXPECT_EQ(after.width, c.expected.width);
        EXPECT_EQ(after.height, c.expected.height);
        EXPECT_FALSE(after.vrEnabled);
    }
}

TEST(StartupAutorun, ParsesFullscreenAndSizes) {
    std::string error;
    auto full = ParseAutorun("fullscreen", &error);
    ASSERT_TRUE(full);
    EXPECT_FALSE(full->windowed);
    auto window = ParseAutorun("640x360", &error);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->windowed);
    EXPECT_EQ(window->size, (Resolution{640, 360}));
    for (const char* bad : {"", "640", "x360", "640x", "0x360", "-640x360", "640x360x2", "640X360",
                            "99999x100", " 640x360", "Fullscreen", "640x36O"}) {
        error.clear();
        EXPECT_FALSE(ParseAutorun(bad, &error)) << bad;
        EXPECT_NE(error.find("OXU_AUTORUN"), std::string::npos) << bad;
        EXPECT_NE(error.find(std::string("\"") + bad + "\""), std::string::npos) << error;
    }
}

TEST(StartupAutorun, AnswersAsRunWould) {
    const std::vector<Resolution> modes = {{1280, 720}, {1920, 1080}};
    StartupSettings full = ApplyAutorun({}, modes, {false, {}}, Resolution{1920, 1080});
    EXPECT_TRUE(full.fullscreen);
    EXPECT_EQ(full.width, 1920);
    full = ApplyAutorun({}, modes, {false, {}}, std::nullopt);
    EXPECT_EQ(full.width, 1920) << "the preselected entry";
    const StartupSettings window = ApplyAutorun({}, modes, {true, {640, 360}}, Resolution{1920, 1080});
    EXPECT_FALSE(window.fullscreen);
    EXPECT_EQ(window.width, 640);
    EXPECT_EQ(window.height, 360);
}

class StartupDialogTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
    const std::vector<Resolution> modes = {{1280, 720}, {1920, 1080}, {1024, 768}};
};

TEST_F(StartupDialogTest, ControlsStartAsTheOriginal) {
    StartupDialog dialog(modes);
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
        dialog.setResult(-1);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        c.act(dialog);
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(StartupDialogTest, RunAfterChoosingAWindowWritesTheChosenSize) {
    StartupSettings settings;
    settings.fullscreen = true;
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
    EXPECT_EQ(settings.width, 1280) << "Quit writes nothing";
    EXPECT_FALSE(settings.fullscreen);
}

}  // namespace
