// Widgets only: the list of days is rebuilt from the logic after every change, without the
// rebuild itself counting as the user choosing a day.
#include "SalesRecordsWindow.h"

#include "Gbk.h"
#include "SalesRecords.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The client area; the controls below have fixed places inside it.
constexpr int ClientWidth = 618;
constexpr int ClientHeight = 404;

// The same alignment is applied to the header and to every cell of its column in refresh.
struct Column {
    const char16_t* title;
    int width;
    Qt::Alignment alignment;
};

// refresh indexes this table by Row position, so the five entries must stay in the order and
// number of Row's fields: customer, product, price, quantity, amount.
const Column Columns[] = {
    {u"客户名称", 100, Qt::AlignLeft},
    {u"商品名称", 120, Qt::AlignLeft},
    {u"销售单价", 60, Qt::AlignHCenter},
    {u"销售数量", 60, Qt::AlignHCenter},
    {u"实收金额", 80, Qt::AlignHCenter},
};

} // namespace

SalesRecordsWindow::SalesRecordsWindow(SalesRecords& records, QWidget* parent)
    : QDialog(parent), records_(records)
{
    setObjectName(QStringLiteral("SalesRecordsWindow"));
    setWindowTitle(QStringLiteral("销售记录"));
    setFixedSize(ClientWidth, ClientHeight);

    dayFileBox_ = new QListWidget(this);
    dayFileBox_->setObjectName(QStringLiteral("DayFileBox"));
    dayFileBox_->setAccessibleName(QStringLiteral("销售日期"));
    dayFileBox_->setGeometry(8, 8, 128, 352);
    dayFileBox_->setSelectionMode(QAbstractItemView::SingleSelection);

    daySalesList_ = new QTreeWidget(this);
    daySalesList_->setObjectName(QStringLiteral("DaySalesList"));
    daySalesList_->setAccessibleName(QStringLiteral("当天销售记录"));
    daySalesList_->setGeometry(146, 8, 462, 352);
    daySalesList_->setRootIsDecorated(false);
    daySalesList_->setItemsExpandable(false);
    // With sorting off, rows keep the order in which the day's lines were read.
    daySalesList_->setSortingEnabled(false);
    daySalesList_->setColumnCount(std::size(Columns));
    QStringList titles;
    for (const Column& column : Columns)
        titles << QString::fromUtf16(column.title);
    daySalesList_->setHeaderLabels(titles);
    for (int c = 0; c < int(std::size(Columns)); ++c) {
        daySalesList_->setColumnWidth(c, Columns[c].width);
        daySalesList_->headerItem()->setTextAlignment(c, Columns[c].alignment | Qt::AlignVCenter);
    }
    // The five widths add up to 420 pixels, narrower than the 462-pixel list, so without this the
    // last column would widen to fill the space.
    daySalesList_->header()->setStretchLastSection(false);

    deleteDayButton_ = new QPushButton(QStringLiteral("删除该天记录"), this);
    deleteDayButton_->setObjectName(QStringLiteral("DeleteDayButton"));
    deleteDayButton_->setGeometry(8, 368, 128, 32);

    dayTotalLabel_ = new QLabel(QStringLiteral("无当天销售记录"), this);
    dayTotalLabel_->setObjectName(QStringLiteral("DayTotalLabel"));
    dayTotalLabel_->setGeometry(146, 368, 462, 32);
    dayTotalLabel_->setTextFormat(Qt::PlainText);

    // The selection, not the current row: the list makes its first row current on getting the
    // focus, which must not count as choosing that day.
    connect(dayFileBox_, &QListWidget::itemSelectionChanged, this, &SalesRecordsWindow::dayChosen);
    connect(deleteDayButton_, &QPushButton::clicked, this, &SalesRecordsWindow::deleteDay);

    // Open runs before the first refresh, so the list is filled and a day shown when the window
    // appears.
    records_.Open();
    refresh();
    dayFileBox_->setFocus();
}

void SalesRecordsWindow::openModal(Dialogs& dialogs, const std::string& runDirectory, QWidget* parent,
                                   const std::string& day, ShopStore* shared)
{
    // The records live on this stack frame for the whole modal run, which the window needs because
    // it holds only a reference to them.
    SalesRecords records(runDirectory, dialogs, shared);
    SalesRecordsWindow window(records, parent);
    if (!day.empty())
        window.showDay(day);
    window.exec();
}

void SalesRecordsWindow::showDay(const std::string& day)
{
    // A day that is not listed leaves the day Open chose; the list is refreshed either way.
    const std::vector<std::string>& days = records_.dayFiles();
    if (std::find(days.begin(), days.end(), day) != days.end())
        records_.ShowDay(day);
    refresh();
}

void SalesRecordsWindow::dayChosen()
{
    // refresh clears and refills the list, which emits itemSelectionChanged; without this guard
    // the clear would call ShowDay with an empty name and lose the selected day.
    if (refreshing_)
        return;
    const QList<QListWidgetItem*> chosen = dayFileBox_->selectedItems();
    // The item text goes back as UTF-8, the same form in which refresh added the file name; an
    // empty selection shows no day.
    records_.ShowDay(chosen.isEmpty() ? std::string() : chosen.front()->text().toStdString());
    refresh();
}

void SalesRecordsWindow::deleteDay()
{
    records_.DeleteDay();
    refresh();
}

void SalesRecordsWindow::refresh()
{
    refreshing_ = true;
    dayFileBox_->clear();
    // The index is taken from the count before the day is added, which is the row that day gets.
    int selected = -1;
    for (const std::string& day : records_.dayFiles()) {
        if (day == records_.selectedDay())
            selected = dayFileBox_->count();
        dayFileBox_->addItem(QString::fromStdString(day));
    }
    if (selected >= 0)
        dayFileBox_->setCurrentRow(selected);

    daySalesList_->clear();
    for (const SalesRecords::Row& row : records_.rows()) {
        // Items are parented to the list, which owns them; the clear above deletes the previous
        // day's rows.
        auto* item = new QTreeWidgetItem(daySalesList_);
        for (int c = 0; c < int(row.size()); ++c) {
            item->setText(c, toQString(row[c]));
            item->setTextAlignment(c, Columns[c].alignment | Qt::AlignVCenter);
        }
    }
    dayTotalLabel_->setText(toQString(records_.totalText()));
    deleteDayButton_->setEnabled(records_.deleteEnabled());
    refreshing_ = false;
}
