#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Recovery files and recent albums of the tests stay out of the user's
    // own state folder (and a recovery file there cannot stop a test with
    // its question).
    // A test that starts this program as a child names the child's folder.
    QTemporaryDir state;
    const QByteArray given = qgetenv("KVM_TEST_STATE_HOME");
    qputenv("XDG_STATE_HOME", given.isEmpty() ? state.path().toLocal8Bit() : given);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
