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

QString shownText(const std::string& gbkText)
{
    return toQString(gbkText).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

UpdateWindow::UpdateWindow(UpdateCheck& check, QWidget* parent)
    : QDialog(parent)
    , m_check(check)
{
    setObjectName(QStringLiteral("UpdateWindow"));
    setWindowTitle(QStringLiteral("检查更新："));
    setModal(true);
    move(50, 50);
    setFixedSize(580, 367);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("UpdateTextBox"));
    m_text->setAccessibleName(QStringLiteral("更新说明"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(13);
    m_text->setFont(font);
    m_text->setGeometry(7, 8, 560, 256);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("UpdateProgressBar"));
    m_progress->setRange(0, 100);
    m_progress->setGeometry(7, 268, 560, 24);

    m_action = new QPushButton(this);
    m_action->setObjectName(QStringLiteral("UpdateActionButton"));
    m_action->setGeometry(220, 300, 134, 30);
    m_action->setAutoDefault(false);

    m_manualDownload = new LinkLabel(QStringLiteral("若下载失败，请点击这里手动下载"), this);
    m_manualDownload->setObjectName(QStringLiteral("ManualDownloadLabel"));
    m_manualDownload->setGeometry(386, 312, 192, 24);

    connect(m_action, &QPushButton::clicked, this, [this] { m_check.actionClicked(); });
    connect(m_manualDownload, &LinkLabel::leftReleased, this, [this] { m_check.manualDownloadReleased(); });
    m_check.changed = [this] { refresh(); };
    refresh();
}

UpdateWindow::~UpdateWindow()
{
    m_check.changed = nullptr;
}

bool UpdateWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        m_activated = true;
        QTimer::singleShot(0, this, [this] { m_check.runUpdateCheck(); });
    }
    return QDialog::event(event);
}

void UpdateWindow::refresh()
{
    m_text->setPlainText(shownText(m_check.text()));
    m_progress->setValue(m_check.progress());
    m_action->setText(toQString(m_check.actionCaption()));
    m_action->setEnabled(m_check.actionEnabled());
    m_manualDownload->setVisible(m_check.manualDownloadVisible());
    if (m_check.closeRequested())
        accept();
}
