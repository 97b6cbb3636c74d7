#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <utility>
#include <gtest/gtest.h>

#include "production/make_command.h"
#include "production/make_output.h"
#include "photos/photo_fixtures.h"

namespace kvm {
namespace {

// The save dialog of a make command proposes "我的相册" with the kind's
// extension in the folder it starts in, never a name already taken.
TEST(AlbumSaveDialogTest, ProposesMyAlbumWithTheKindsExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* kind;
        const char* name;
    } cases[] = {{"DVD", "我的相册.mpg"}, {"VCD", "我的相册.mpg"}, {"AVI", "我的相册.avi"},
                 {"MP4", "我的相册.mp4"}, {"XLTP", "我的相册"}};
    for (const auto& c : cases)
        EXPECT_EQ(proposedAlbumName(dir.path(), QString::fromLatin1(c.kind)), QString::fromUtf8(c.name)) << c.kind;

    test::writeFile(dir.filePath(QStringLiteral("我的相册.mpg")), "album");
    EXPECT_EQ(proposedAlbumName(dir.path(), QStringLiteral("DVD")), QStringLiteral("我的相册2.mpg"));
    EXPECT_EQ(proposedAlbumName(dir.path(), QStringLiteral("AVI")), QStringLiteral("我的相册.avi"));

    const std::unique_ptr<QFileDialog> dialog = makeAlbumSaveDialog(nullptr, dir.path(), QStringLiteral("AVI"), {});
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
    ASSERT_FALSE(dialog->selectedFiles().isEmpty());
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().first()).fileName(), QStringLiteral("我的相册.avi"));
    // Titled by what it writes, unlike the album file's "保存相册".
    for (const auto& [kind, title] : {std::pair{"AVI", "保存 AVI 视频"}, std::pair{"DVD", "保存 DVD 视频"},
                                      std::pair{"MP4", "保存 MP4 视频"}, std::pair{"XLTP", "保存序列图片"}})
        EXPECT_EQ(makeAlbumSaveDialog(nullptr, dir.path(), QString::fromLatin1(kind), QStringLiteral("JPG"))->windowTitle(),
                  QString::fromUtf8(title));
}

}  // namespace
}  // namespace kvm
