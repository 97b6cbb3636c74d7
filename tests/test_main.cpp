#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Recovery files and recent albums of the tests stay out of the user's own
// state folder, and every test case gets a state folder of its own: the
// cases of a suite share one process, and a recovery file one case leaves
// would stop the next one with its question.
class FreshStateFolder : public ::testing::EmptyTestEventListener {
public:
    explicit FreshStateFolder(QString root) : root_(std::move(root)) {}
    void OnTestStart(const ::testing::TestInfo&) override {
        const QString folder = root_ + QStringLiteral("/%1").arg(++count_);
        QDir().mkpath(folder);
        qputenv("XDG_STATE_HOME", QFile::encodeName(folder));
    }

private:
    QString root_;
    int count_ = 0;
};

constexpr int kSkippedExitCode = 77;

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir state;
    // A test that starts this program as a child names the child's folder.
    const QByteArray given = qgetenv("KVM_TEST_STATE_HOME");
    qputenv("XDG_STATE_HOME", given.isEmpty() ? QFile::encodeName(state.path()) : given);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (given.isEmpty())
        ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStateFolder(state.path()));
    const int failed = RUN_ALL_TESTS();
    // Every case of the run skipped itself and none failed: say so with the
    // code ctest reads as skipped (77), so that a failing suite can never
    // pass for a skipped one by what it prints.
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (failed == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0) return kSkippedExitCode;
    return failed;
}
