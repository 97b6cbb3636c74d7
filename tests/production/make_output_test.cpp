#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "album/photo_columns.h"
#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "production/make_output.h"
#include "test_support.h"

namespace kvm {

// The clean-up at exit empties the working folders: an album chosen there
// would be reported as made and then deleted, so it is refused before anything
// is written.
TEST(MakeOutput, RefusesAnAlbumInsideTheWorkingFolders) {
    test::ProgramFolder pf;
    QDir().mkpath(pf.path(QStringLiteral("smxcwjj/tp_wjj")));
    QDir().mkpath(pf.path(QStringLiteral("elsewhere")));
    // Another name for the working folder, from outside the program folder.
    ASSERT_TRUE(QFile::link(pf.path(QStringLiteral("smxcwjj/tp_wjj")), pf.path(QStringLiteral("elsewhere/link"))));
    const WorkPaths paths(pf.path());
    Board main{QStringLiteral("TForm1")};
    defineMainBoard(main);
    main.table(photos::kPhotoTable).addRow(QStringList(photos::kColumnCount, QStringLiteral("x")));

    struct Case {
        const char* kind;
        const char* name;
        bool refused;
    };
    const Case cases[] = {
        {"DVD", "smxcwjj/tp_wjj/album", true},     {"MP4", "smxcwjj/album", true},
        {"XLTP", "smxcwjj/tp_wj/new folder", true}, {"AVI", "run/album", true},
        {"DVD", "folder/album", true},             {"MP4", "elsewhere/link/album", true},
        {"DVD", "smxcwjj/../album", false},         {"MP4", "smxcwjj2/album", false},
        {"XLTP", "elsewhere/frames", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString chosen = pf.path(QString::fromUtf8(c.name));
        const MakeOutput out = prepareMakeOutput(main, paths, MakeChoice{QString::fromLatin1(c.kind), chosen, QStringLiteral("JPG")});
        EXPECT_EQ(!out.ok(), c.refused) << out.message.toStdString();
        if (c.refused) {
            EXPECT_TRUE(out.message.contains(QStringLiteral("工作文件夹"))) << out.message.toStdString();
            EXPECT_FALSE(QFileInfo::exists(chosen)) << "nothing is created";
        }
    }
}

}  // namespace kvm
