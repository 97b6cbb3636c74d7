#include <QCheckBox>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/main_board.h"
#include "photos/photo_import.h"
#include "production/settings_dialogs.h"
#include "test_support.h"

namespace kvm {

// "按人脸和主体剪裁" in "其它设置": on by default, read by the imports through
// the dialog's board, and shown as an opened album sets it.
TEST(OtherSettingsCrop, TheCropBySubjectIsOnByDefaultAndFollowsTheBoard) {
    Board main(QStringLiteral("TForm1"));
    defineMainBoard(main);
    OtherSettingsDialog dialog(main);
    auto* box = dialog.findChild<QCheckBox*>(photos::kBySubjectField);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("按人脸和主体剪裁"));
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(photos::cropSettingsFrom(dialog.board()).bySubject);

    box->click();
    EXPECT_EQ(dialog.board().text(photos::kBySubjectField), QStringLiteral("False"));
    const photos::CropSettings off = photos::cropSettingsFrom(dialog.board());
    EXPECT_FALSE(off.bySubject);
    // The two whole-frame choices beside it stay as they were.
    EXPECT_TRUE(off.landscapeFullScreen);
    EXPECT_TRUE(off.portraitZoomed);

    dialog.board().setText(photos::kBySubjectField, QStringLiteral("True"));
    EXPECT_TRUE(box->isChecked());
}

}  // namespace kvm
