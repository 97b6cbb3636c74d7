#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <gtest/gtest.h>

#include "core/single_instance.h"
#include "shell/running_copy.h"
#include "test_support.h"

namespace kvm {

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstReleases) {
    test::ProgramFolder pf;
    SingleInstance first(pf.path("Kalvimo.lock"));
    SingleInstance second(pf.path("Kalvimo.lock"));
    ASSERT_TRUE(first.acquire());
    EXPECT_FALSE(second.acquire());
    first.release();
    EXPECT_TRUE(second.acquire());
}

TEST(SingleInstance, ALockThatCannotBeWrittenIsNotTakenForARunningCopy) {
    test::ProgramFolder pf;
    // A file where the lock's folder must be: no permission bits involved,
    // so this holds for root as well.
    pf.write("not a folder", "x");
    SingleInstance blocked(pf.path("not a folder/Kalvimo.lock"));
    EXPECT_FALSE(blocked.acquire());
    EXPECT_EQ(blocked.problem(), SingleInstance::Problem::CannotWrite);
    EXPECT_TRUE(blocked.cannotWriteMessage().contains(pf.path("not a folder/Kalvimo.lock")))
        << blocked.cannotWriteMessage().toStdString();
    EXPECT_FALSE(test::hasEnglishProse(blocked.cannotWriteMessage()));

    SingleInstance first(pf.path("Kalvimo.lock"));
    SingleInstance second(pf.path("Kalvimo.lock"));
    ASSERT_TRUE(first.acquire());
    EXPECT_EQ(first.problem(), SingleInstance::Problem::None);
    EXPECT_FALSE(second.acquire());
    EXPECT_EQ(second.problem(), SingleInstance::Problem::HeldElsewhere);
}

TEST(SingleInstance, LockLeftByACrashedRunIsTakenOver) {
    test::ProgramFolder pf;
    // A process that has ended stands for the crashed run.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    ASSERT_TRUE(gone.waitForFinished(5000));
    const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
    pf.write("Kalvimo.lock", QStringLiteral("%1\nKalvimo\n%2\n")
                                 .arg(deadPid == 0 ? 999999 : deadPid)
                                 .arg(QSysInfo::machineHostName())
                                 .toUtf8());
    SingleInstance next(pf.path("Kalvimo.lock"));
    EXPECT_TRUE(next.acquire());
}

TEST(SingleInstance, ProgramStartedTwiceEndsAtOnceWithCodeZero) {
    test::ProgramFolder pf;
    // The program keeps its lock in the runtime folder; give it one of ours.
    const QString runtime = pf.path("runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SingleInstance running(runtime + QStringLiteral("/Kalvimo.lock"));
    ASSERT_TRUE(running.acquire());

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start(kvm::test::builtProgramFile(QStringLiteral("Kalvimo2017")), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(running.held());

    // With a running copy that listens, the second start asks it for its
    // window (the copy brings it to the front) and then ends.
    RunningCopyRelay relay(runningCopySocket(runtime + QStringLiteral("/Kalvimo.lock")));
    int asked = 0;
    relay.onShowRequest = [&] { ++asked; };
    ASSERT_TRUE(relay.listen());
    QProcess third;
    third.setProcessEnvironment(env);
    third.start(kvm::test::builtProgramFile(QStringLiteral("Kalvimo2017")), {});
    // This process serves the relay while it waits.
    ASSERT_TRUE(test::waitUntil([&] { return third.state() == QProcess::NotRunning; }));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(asked, 1);
}

}  // namespace kvm
