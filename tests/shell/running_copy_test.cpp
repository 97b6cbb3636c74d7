#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "shell/running_copy.h"
#include "test_support.h"

namespace kvm {
namespace {

// A second start reaches the running copy, which brings its window to the
// front; with nobody listening the second start hears so within its wait.
TEST(RunningCopyTest, ASecondStartAsksTheRunningCopyForItsWindow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString socket = runningCopySocket(dir.filePath(QStringLiteral("Kalvimo.lock")));
    EXPECT_FALSE(askRunningCopyToShow(socket, 200));

    RunningCopyRelay relay(socket);
    int shown = 0;
    relay.onShowRequest = [&] { ++shown; };
    ASSERT_TRUE(relay.listen());
    // The second start runs in a process of its own; here a thread asks while
    // this thread serves the relay.
    bool answered = false;
    std::unique_ptr<QThread> second(QThread::create([&] { answered = askRunningCopyToShow(socket, 3000); }));
    second->start();
    EXPECT_TRUE(test::waitUntil([&] { return second->isFinished(); }));
    second->wait(1000);
    EXPECT_TRUE(answered);
    EXPECT_EQ(shown, 1);

    // A socket left by a crashed copy does not keep the next copy deaf.
    RunningCopyRelay next(socket);
    EXPECT_TRUE(next.listen());
}

}  // namespace
}  // namespace kvm
