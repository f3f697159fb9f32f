// Fixed layout in pixels, as the rest of the program's windows.
#include "ExportWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

ExportWindow::ExportWindow(const ProductListAccess& list, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , noteLabel_(new QLabel(QStringLiteral(u"完美兼容Office及金山WPS各种EXCLE版本。"), this))
    , startButton_(new QPushButton(QStringLiteral(u"开始导出"), this))
    , progressBar_(new QProgressBar(this))
    , action_(list, dialogs, *this)
{
    setObjectName(QStringLiteral("ExportWindow"));
    setWindowTitle(QStringLiteral(u"导出EXCEL表格数据"));
    setFixedSize(426, 186);
    move(50, 50);
    setModal(true);

    noteLabel_->setObjectName(QStringLiteral("ExportNoteLabel"));
    noteLabel_->setGeometry(46, 24, 328, 40);
    noteLabel_->setAttribute(Qt::WA_TranslucentBackground);

    startButton_->setObjectName(QStringLiteral("StartExportButton"));
    startButton_->setGeometry(138, 84, 144, 32);
    connect(startButton_, &QPushButton::clicked, this, &ExportWindow::startExportClicked);

    progressBar_->setObjectName(QStringLiteral("ExportProgressBar"));
    progressBar_->setGeometry(2, 138, 416, 16);
    // The range 0 to 100 holds only until an export starts; setMaximum then replaces the upper
    // bound with the row count.
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
}

void ExportWindow::startExportClicked()
{
    // Only Close ends the modal dialog; StayOpen, given for an empty list or when no path was
    // chosen, leaves the form up for another try.
    if (action_.startExport() == ExportAction::Outcome::Close)
        accept();
}

void ExportWindow::setMaximum(int maximum)
{
    progressBar_->setMaximum(maximum);
}

void ExportWindow::setPosition(int position)
{
    progressBar_->setValue(position);
}
