// Fixed layout in pixels, as the rest of the program's windows.
#include "ExportWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

ExportWindow::ExportWindow(const ProductListAccess& list, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , m_noteLabel(new QLabel(QStringLiteral(u"完美兼容Office及金山WPS各种EXCLE版本。"), this))
    , m_startButton(new QPushButton(QStringLiteral(u"开始导出"), this))
    , m_progressBar(new QProgressBar(this))
    , m_action(list, dialogs, *this)
{
    setObjectName(QStringLiteral("ExportWindow"));
    setWindowTitle(QStringLiteral(u"导出EXCEL表格数据"));
    setFixedSize(426, 186);
    move(50, 50);
    setModal(true);

    m_noteLabel->setObjectName(QStringLiteral("ExportNoteLabel"));
    m_noteLabel->setGeometry(46, 24, 328, 40);
    m_noteLabel->setAttribute(Qt::WA_TranslucentBackground);

    m_startButton->setObjectName(QStringLiteral("StartExportButton"));
    m_startButton->setGeometry(138, 84, 144, 32);
    connect(m_startButton, &QPushButton::clicked, this, &ExportWindow::startExportClicked);

    m_progressBar->setObjectName(QStringLiteral("ExportProgressBar"));
    m_progressBar->setGeometry(2, 138, 416, 16);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
}

void ExportWindow::startExportClicked()
{
    if (m_action.startExport() == ExportAction::Outcome::Close)
        accept();
}

void ExportWindow::setMaximum(int maximum)
{
    m_progressBar->setMaximum(maximum);
}

void ExportWindow::setPosition(int position)
{
    m_progressBar->setValue(position);
}
