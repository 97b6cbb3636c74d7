/*
 * Gives each main-window test a program folder holding one description package, one movie package
 * and one stock file, each wrapped by package::wrap with 23, and builds the windows only when
 * start() is called. SetUp only writes files, so a test can add or spoil files before start() to
 * change what start-up sees. start() swaps the screen size, process end and message hooks for
 * recording lambdas, then runs start-up. The fields keep every ended code, every message and the
 * start-up result for the tests to read.
 */
#pragma once

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "shell/app_windows.h"
#include "shell/main_window.h"
#include "ui/message_box.h"
#include "templates/layered_package.h"
#include "templates/template_description.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

// The main window on a throw-away program folder with one landscape
// template of one slot; messages go into `messages`.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        TemplateDescription d;
        d.type = QStringLiteral("A");
        d.slotCount = QStringLiteral("1");
        // Each per-slot field holds one bar-delimited entry, matching slotCount "1".
        d.widths = d.heights = QStringLiteral("|0|");
        d.orientations = QStringLiteral("|heng|");
        d.pictureNames = QStringLiteral("|picture_1|");
        d.frameCount = QStringLiteral("120");
        pf.write(library::kDescriptionFolder + QStringLiteral("/a.rar"), package::wrap(d.toIniText().toUtf8(), 23));
        pf.write(library::kMovieFolder + QStringLiteral("/a.rar"), package::wrap("{}", 23));
        pf.write(QStringLiteral("smxcwjj/wj_0_or_1/wj_1.rar"), package::wrap("{}", 23));
    }
    // The hooks are replaced after createWindows and before runStartup, so whatever start-up
    // reports or ends with is caught in the fields below.
    void start() {
        windows = createWindows(pf.path());
        // A fixed 1366×768 screen gives the same layout numbers on every machine.
        windows->main->screenSize = [] { return QSize(1366, 768); };
        windows->main->endProcess = [this](int code) { endedWith.push_back(code); };
        windows->messageBox->presenter = [this](const QString& text) { messages << text; };
        startedOk = windows->main->runStartup();
    }
    test::ProgramFolder pf;
    std::unique_ptr<AppWindows> windows;
    // One entry per endProcess call, in call order; empty means the process was never told to end.
    std::vector<int> endedWith;
    QStringList messages;
    // Stays false until start() runs; then holds what runStartup returned.
    bool startedOk = false;
};

}  // namespace kvm
