// The check starts on the first activation, queued so that the window is shown in its opening
// state first. Fetches answer later, so the window keeps painting and taking input meanwhile.
#include "UpdateWindow.h"

#include "Gbk.h"
#include "LinkLabel.h"
#include "UpdateCheck.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Turns GBK text into a QString and each CRLF into a single newline.
QString shownText(const std::string& gbkText)
{
    return toQString(gbkText).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

UpdateWindow::UpdateWindow(UpdateCheck& check, QWidget* parent)
    : QDialog(parent)
    , check_(check)
{
    setObjectName(QStringLiteral("UpdateWindow"));
    setWindowTitle(QStringLiteral("检查更新："));
    setModal(true);
    // Children are placed by absolute geometry inside this fixed 580x367 area, so moving one means
    // rechecking the others.
    move(50, 50);
    setFixedSize(580, 367);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("UpdateTextBox"));
    text_->setAccessibleName(QStringLiteral("更新说明"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(13);
    text_->setFont(font);
    text_->setGeometry(7, 8, 560, 256);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("UpdateProgressBar"));
    progress_->setRange(0, 100);
    progress_->setGeometry(7, 268, 560, 24);

    action_ = new QPushButton(this);
    action_->setObjectName(QStringLiteral("UpdateActionButton"));
    action_->setGeometry(220, 300, 134, 30);
    // The button never becomes the default, so Enter does not start a check or download.
    action_->setAutoDefault(false);

    manualDownload_ = new LinkLabel(QStringLiteral("若下载失败，请点击这里手动下载"), this);
    manualDownload_->setObjectName(QStringLiteral("ManualDownloadLabel"));
    manualDownload_->setGeometry(386, 312, 192, 24);

    connect(action_, &QPushButton::clicked, this, [this] { check_.actionClicked(); });
    connect(manualDownload_, &LinkLabel::leftReleased, this, [this] { check_.manualDownloadReleased(); });
    // The check reports every step here; the destructor clears it, since the check may outlive the
    // window.
    check_.changed = [this] { refresh(); };
    // Shows the opening state before any fetch: caption "下载更新", enabled, progress 0, manual link
    // visible.
    refresh();
}

UpdateWindow::~UpdateWindow()
{
    check_.changed = nullptr;
}

bool UpdateWindow::event(QEvent* event)
{
    // Only the first activation starts the check; returning to the window later does not.
    if (event->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        // Queued so the opening state is painted first; with this as context the call is dropped
        // if the window is gone.
        QTimer::singleShot(0, this, [this] { check_.runUpdateCheck(); });
    }
    return QDialog::event(event);
}

void UpdateWindow::refresh()
{
    text_->setPlainText(shownText(check_.text()));
    progress_->setValue(check_.progress());
    action_->setText(toQString(check_.actionCaption()));
    action_->setEnabled(check_.actionEnabled());
    manualDownload_->setVisible(check_.manualDownloadVisible());
    // Set once the installer has been opened; accept ends exec in the caller.
    if (check_.closeRequested())
        accept();
}
