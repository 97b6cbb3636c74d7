#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ui/dialog_language.h"
#include "test_support.h"

namespace kvm {

TEST(DialogLanguage, FileDialogsSpeakChineseWhenQtsTextsAreInstalled) {
    ASSERT_TRUE(installChineseQtTexts(*QCoreApplication::instance()))
        << "Qt's Chinese translations (Debian qt6-translations-l10n) are missing";
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
}

TEST(DialogLanguage, DialogsStartInTheStandardFolderThenWhereTheUserWentLast) {
    QTemporaryDir pictures, elsewhere;
    DialogFolder missingStandard(pictures.path() + QStringLiteral("/none"));
    EXPECT_EQ(missingStandard.start(), QDir::homePath());

    DialogFolder folder(pictures.path());
    EXPECT_EQ(folder.start(), pictures.path());
    folder.remember(elsewhere.path() + QStringLiteral("/a.jpg"));
    EXPECT_EQ(folder.start(), elsewhere.path());
    // A chosen folder is itself the place; a new one not yet made, its parent.
    folder.remember(pictures.path());
    EXPECT_EQ(folder.start(), pictures.path());
    folder.remember(elsewhere.path() + QStringLiteral("/new album"));
    EXPECT_EQ(folder.start(), elsewhere.path());
    // A folder removed since falls back to the standard one.
    folder.remember(elsewhere.path() + QStringLiteral("/gone/x.jpg"));
    EXPECT_EQ(folder.start(), pictures.path());
}

}  // namespace kvm
