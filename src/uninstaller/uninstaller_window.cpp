/*
 * Builds the confirmation dialog: a question with two buttons, plus a result panel created below
 * the visible area. confirm runs runRemoval once, fills the panel and starts a timer that slides
 * it up. cancel, closeCommand, reject and the close event all lead to end, the single exit. The
 * three std::function hooks default to QCoreApplication::exit, a modal message box and
 * QDesktopServices, and can be replaced after construction.
 */
#include "uninstaller/uninstaller_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "ui/skin_palette.h"

namespace kvm::uninstall {

namespace {

constexpr int kWidth = 712;
constexpr int kHeight = 250;

QLabel* label(const QString& text, const QRect& place, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(place);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

}  // namespace

UninstallerWindow::UninstallerWindow(const QString& programFolder, const Places& places, const QString& recordPath,
                                     QWidget* parent)
    : SkinDialog(QStringLiteral("TForm1"), QStringLiteral("确定操作"), QSize(kWidth, kHeight), parent),
      programFolder_(programFolder),
      places_(places),
      recordPath_(recordPath) {
    // The whole window uses a 12 pixel font, set in pixels rather than points.
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);

    endProcess = [](int code) { QCoreApplication::exit(code); };
    showError = [this](const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("删除 Kalvimo"), text, QMessageBox::Ok, this);
        box.exec();
    };
    openFolder = [](const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };

    // Says exactly what goes: the program folder itself is left to the user.
    question_ = label(QStringLiteral("确定删除Kalvimo2017的桌面快捷方式、菜单项和图标吗？\n"
                                     "程序文件夹不会被删除，之后请您手动删除它。"),
                      QRect(40, 88, 632, 40), this);
    question_->setObjectName(QStringLiteral("Label1"));
    question_->setAlignment(Qt::AlignCenter);

    okButton_ = new QPushButton(QStringLiteral("确定"), this);
    okButton_->setObjectName(QStringLiteral("Button_queding"));
    okButton_->setGeometry(160, 168, 125, 27);
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("取消"), this);
    cancelButton_->setObjectName(QStringLiteral("Button_quxiao"));
    cancelButton_->setGeometry(448, 168, 125, 27);
    cancelButton_->setAutoDefault(false);
    connect(okButton_, &QPushButton::clicked, this, &UninstallerWindow::confirm);
    connect(cancelButton_, &QPushButton::clicked, this, &UninstallerWindow::cancel);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel1"));
    panel_->setAutoFillBackground(true);
    QPalette pal = panel_->palette();
    pal.setColor(QPalette::Window, skin::dialogBackground());
    panel_->setPalette(pal);
    done_ = label(QString(), QRect(40, 14, 620, 20), panel_);
    done_->setObjectName(QStringLiteral("Label_yishanchu"));
    label(QStringLiteral("文件目录："), QRect(40, 48, 73, 17), panel_);
    folderEdit_ = new QLineEdit(panel_);
    folderEdit_->setObjectName(QStringLiteral("Edit1"));
    folderEdit_->setReadOnly(true);
    folderEdit_->setGeometry(112, 44, 401, 19);
    openButton_ = new QPushButton(QStringLiteral("打开文件目录"), panel_);
    openButton_->setObjectName(QStringLiteral("Button_dakai"));
    openButton_->setGeometry(536, 40, 121, 27);
    openButton_->setAutoDefault(false);
    connect(openButton_, &QPushButton::clicked, this, &UninstallerWindow::openProgramFolder);
    label(QStringLiteral("点击[打开文件目录]按钮，会打开文件目录，文件目录打开以后再关闭此软件。"),
          QRect(112, 112, 529, 25), panel_);
    label(QStringLiteral("最后再手动删除文件目录就可以了。"), QRect(112, 144, 529, 25), panel_);
    // A y of kHeight + 20 keeps the panel out of sight; showEvent places it again using the real
    // height.
    panel_->setGeometry(10, kHeight + 20, kWidth - 20, kHeight - 60);

    slideTimer_ = new QTimer(this);
    slideTimer_->setObjectName(QStringLiteral("Timer1"));
    slideTimer_->setInterval(1);
    connect(slideTimer_, &QTimer::timeout, this, &UninstallerWindow::slideStep);
}

void UninstallerWindow::showEvent(QShowEvent* e) {
    SkinDialog::showEvent(e);
    // Below the visible area until a removal has run; a later show (after
    // a minimise, say) must not pull a slid-in panel back out.
    if (!placed_) {
        panel_->setGeometry(10, height() + 20, width() - 20, height() - 60);
        placed_ = true;
    }
    okButton_->setFocus();
}

void UninstallerWindow::confirm() {
    // A non-empty shownFolder means a removal already succeeded, so a second click or key press
    // cannot run it again. After end, nothing runs.
    if (ended_ || !result_.shownFolder.isEmpty()) return;
    result_ = runRemoval(places_, programFolder_, recordPath_);
    switch (result_.outcome) {
    case Outcome::NotProgramFolder:
        showError(QStringLiteral("删除时出现错误,无法完成删除!  单击 \"OK\" 按钮退出此删除软件。"));
        end(0);
        return;
    case Outcome::RecordFailed:
    // These two outcomes end without a message.
    case Outcome::Incomplete:
        end(0);
        return;
    case Outcome::Removed:
        break;
    }
    folderEdit_->setText(result_.shownFolder);
    // An empty removed list is not an error: the removal ran but found nothing tagged with this
    // folder.
    done_->setText(result_.removed.isEmpty()
                       ? QStringLiteral("没有找到属于此程序文件夹的快捷方式和菜单项，什么也没有删除。")
                       : QStringLiteral("桌面快捷方式、菜单项和图标已经删除（共 %1 项）。").arg(result_.removed.size()));
    question_->hide();
    // With both buttons disabled, the only action left is the panel's open button, which gets
    // focus.
    okButton_->setEnabled(false);
    cancelButton_->setEnabled(false);
    panel_->raise();
    openButton_->setFocus();
    slideTimer_->start();
}

void UninstallerWindow::cancel() { end(0); }

void UninstallerWindow::openProgramFolder() {
    const QString folder = folderEdit_->text();
    // Before a removal the field is empty and the button does nothing. A failed open leaves the
    // window up with a message.
    if (folder.isEmpty() || openFolder(folder)) return;
    showError(QStringLiteral("无法打开文件目录：%1\n（本机没有可以打开文件夹的程序，请在文件管理器中打开它。）")
                  .arg(QDir::toNativeSeparators(folder)));
}

bool UninstallerWindow::sliding() const { return slideTimer_->isActive(); }

void UninstallerWindow::slideStep() {
    // Each 1 ms tick lifts the panel 5 px. Starting at y = 270, the 44th step reaches 50 and the
    // 45th reaches 45, which stops the timer.
    panel_->move(panel_->x(), panel_->y() - 5);
    if (panel_->y() < 50) slideTimer_->stop();
}

void UninstallerWindow::closeEvent(QCloseEvent* e) {
    // Closing is never refused; the process ends through end, as it does for the cancel button.
    e->accept();
    end(0);
}

void UninstallerWindow::end(int code) {
    // ended_ makes endProcess run at most once, whichever exit comes first and however many
    // follow.
    if (ended_) return;
    ended_ = true;
    // The timer stops first so that no slide step moves a hidden panel.
    slideTimer_->stop();
    hide();
    endProcess(code);
}

}  // namespace kvm::uninstall
