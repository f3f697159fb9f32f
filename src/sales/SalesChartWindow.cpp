// Pieces and amount have their own scales (left and right), each from zero to the largest day,
// so both bars of a day are readable whatever the prices are.
#include "SalesChartWindow.h"

#include "Conversions.h"
#include "Gbk.h"
#include "SalesRecordsWindow.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each colour is used by the legend, the bars, the figures and the scale label of its measure, so
// a figure always matches its own scale.
const QColor kPiecesColour(54, 116, 181);
const QColor kAmountColour(230, 140, 40);
const QColor kAxisColour(120, 120, 120);

// "2016-05-01.jl" is shown as "05-01".
QString shortDay(const std::string& name)
{
    // Characters 5 to 9 of the name; a name shorter than 10 characters is shown whole.
    return QString::fromStdString(name.size() >= 10 ? name.substr(5, 5) : name);
}

QString amountText(float amount)
{
    // Shared by the right margin width in plotRect and by the drawn figures, so the reserved width
    // fits the text that is painted.
    return toQString(FloatToText(amount));
}

} // namespace

// The maxima are taken once from the days given and become the tops of the two scales. The
// pointing cursor is shown only when there are bars to click.
SalesChartView::SalesChartView(std::vector<SalesChartData::Day> days, QWidget* parent)
    : QWidget(parent), days_(std::move(days))
{
    for (const SalesChartData::Day& day : days_) {
        maxPieces_ = std::max(maxPieces_, day.pieces);
        maxAmount_ = std::max(maxAmount_, day.amount);
    }
    setCursor(days_.empty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

// Room for about 90 digit widths across and 18 text lines down.
QSize SalesChartView::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(QLatin1Char('0')) * 90, metrics.height() * 18};
}

// Margins follow the font and the data: the left margin fits the largest piece count, the right
// one the largest amount. Example: line height 16 gives pad 8 and a top margin of 16*4+8 = 72.
QRect SalesChartView::plotRect() const
{
    const QFontMetrics metrics = fontMetrics();
    const int pad = metrics.height() / 2;
    const int left = metrics.horizontalAdvance(QString::number(maxPieces_)) + 2 * pad;
    const int right = metrics.horizontalAdvance(amountText(maxAmount_)) + 2 * pad;
    const int top = metrics.height() * 4 + pad; // the legend, then two figures over the tallest bars
    // Day labels stand upright under narrow columns, so the bottom keeps room for a whole one.
    const int bottom = metrics.horizontalAdvance(QStringLiteral("00-00")) + 2 * pad;
    return rect().adjusted(left, top, -right, -bottom);
}

// Splits the plot width evenly, and each column ends where the next begins, so columns tile
// without gaps. Example: width 100 and 3 bars give x 0..32, 33..65 and 66..99. The qint64 product
// keeps width*i from overflowing int.
QRect SalesChartView::barRect(int i) const
{
    if (i < 0 || i >= barCount())
        return {};
    const QRect plot = plotRect();
    const int x0 = plot.left() + int(qint64(plot.width()) * i / barCount());
    const int x1 = plot.left() + int(qint64(plot.width()) * (i + 1) / barCount());
    return QRect(QPoint(x0, plot.top()), QPoint(x1 - 1, plot.bottom()));
}

// Columns span the plot's full height, so a click anywhere above a day counts; clicks in the
// margins give -1.
int SalesChartView::dayAt(QPoint position) const
{
    for (int i = 0; i < barCount(); ++i)
        if (barRect(i).contains(position))
            return i;
    return -1;
}

// Only a left-button release opens a day; other buttons go on to QWidget.
void SalesChartView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int i = dayAt(event->position().toPoint());
    if (i >= 0)
        emit dayClicked(days_[i].name);
}

void SalesChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QFontMetrics metrics = fontMetrics();
    const int pad = metrics.height() / 2;

    // With no days there are no axes or labels, only a centred note.
    if (days_.empty()) {
        painter.setPen(palette().text().color());
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("无销售记录"));
        return;
    }

    // Legend above the plot.
    int x = pad;
    const int legendY = pad;
    const int box = metrics.ascent();
    // The two legend entries stand side by side; each colour box is one ascent high and centred on
    // its text line.
    for (const auto& [colour, text] : {std::pair{kPiecesColour, QStringLiteral("销售数量（件）")},
                                       std::pair{kAmountColour, QStringLiteral("实收金额（元）")}}) {
        painter.fillRect(x, legendY + (metrics.height() - box) / 2, box, box, colour);
        x += box + pad / 2;
        painter.setPen(palette().text().color());
        painter.drawText(x, legendY + metrics.ascent(), text);
        x += metrics.horizontalAdvance(text) + 2 * pad;
    }

    const QRect plot = plotRect();
    painter.setPen(kAxisColour);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.topLeft(), plot.bottomLeft());
    painter.drawLine(plot.topRight(), plot.bottomRight());
    // The scales' tops, beside the axes.
    painter.setPen(kPiecesColour);
    painter.drawText(QRect(0, plot.top() - metrics.height() / 2, plot.left() - pad, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(maxPieces_));
    painter.setPen(kAmountColour);
    painter.drawText(QRect(plot.right() + pad, plot.top() - metrics.height() / 2, width(), metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, amountText(maxAmount_));

    // Decided once from the first column, since the columns differ in width by at most one pixel.
    // Example: with a label 40 wide and pad 8, columns narrower than 48 get upright labels.
    const bool upright = barRect(0).width() < metrics.horizontalAdvance(QStringLiteral("00-00")) + pad;
    for (int i = 0; i < barCount(); ++i) {
        const QRect column = barRect(i);
        // Bars stay slim when there are few days; the pair is centred in its column.
        const int barWidth = std::clamp((column.width() - 2 * std::max(1, column.width() / 6)) / 2, 1,
                                        metrics.horizontalAdvance(QLatin1Char('0')) * 4);
        const int gap = (column.width() - 2 * barWidth) / 2;
        const SalesChartData::Day& day = days_[i];
        // A scale whose maximum is zero gives every bar zero height, which avoids dividing by
        // zero.
        const auto height = [&](double value, double max) {
            return max > 0 ? int(std::clamp(value / max, 0.0, 1.0) * plot.height()) : 0;
        };
        const int piecesHeight = height(day.pieces, maxPieces_);
        const int amountHeight = height(day.amount, maxAmount_);
        // plot.bottom() is the last row inside the plot, so starting at bottom-height+1 puts the
        // bar's last row exactly on it.
        painter.fillRect(column.left() + gap, plot.bottom() - piecesHeight + 1, barWidth, piecesHeight,
                         kPiecesColour);
        painter.fillRect(column.left() + gap + barWidth, plot.bottom() - amountHeight + 1, barWidth, amountHeight,
                         kAmountColour);

        // The figures above the bars where the column has room for them.
        const QString piecesText = QString::number(day.pieces);
        const QString amountFigure = amountText(day.amount);
        // Both figures are drawn, or neither, and only when both fit the column. The pieces figure
        // sits two lines above its bar and the amount one line above its own, so they do not
        // overlap when the bars are of equal height.
        if (std::max(metrics.horizontalAdvance(piecesText), metrics.horizontalAdvance(amountFigure)) <= column.width()) {
            painter.setPen(kPiecesColour);
            painter.drawText(QRect(column.left(), plot.bottom() - piecesHeight - 2 * metrics.height(), column.width(),
                                   metrics.height()),
                             Qt::AlignHCenter | Qt::AlignBottom, piecesText);
            painter.setPen(kAmountColour);
            painter.drawText(QRect(column.left(), plot.bottom() - amountHeight - metrics.height(), column.width(),
                                   metrics.height()),
                             Qt::AlignHCenter | Qt::AlignBottom, amountFigure);
        }

        painter.setPen(palette().text().color());
        const QString label = shortDay(day.name);
        if (upright) {
            painter.save();
            // Rotating by 90 turns the text so it runs downward from below the axis; moving half
            // an ascent to the right centres the turned glyphs on the column.
            painter.translate(column.center().x() + metrics.ascent() / 2, plot.bottom() + pad);
            painter.rotate(90);
            painter.drawText(0, 0, label);
            painter.restore();
        } else {
            painter.drawText(QRect(column.left(), plot.bottom() + pad / 2, column.width(), metrics.height()),
                             Qt::AlignHCenter | Qt::AlignTop, label);
        }
    }
}

SalesChartWindow::SalesChartWindow(Dialogs& dialogs, std::string runDirectory, QWidget* parent, ShopStore* shared)
    : QDialog(parent), dialogs_(dialogs), runDirectory_(std::move(runDirectory)), shared_(shared)
{
    setObjectName(QStringLiteral("SalesChartWindow"));
    setWindowTitle(QStringLiteral("销售图表"));

    // The data is read only here, so the chart does not change while the window stays open.
    auto* chart = new SalesChartView(SalesChartData(runDirectory_, shared_).days(), this);
    chart->setObjectName(QStringLiteral("SalesChart"));
    chart->setAccessibleName(QStringLiteral("销售图表"));
    auto* hint = new QLabel(QStringLiteral("点击某一天的柱形查看该天的销售记录"), this);
    hint->setObjectName(QStringLiteral("SalesChartHint"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chart, 1);
    layout->addWidget(hint);

    // A click on a bar opens that day's records on top of the chart.
    connect(chart, &SalesChartView::dayClicked, this, &SalesChartWindow::openDay);
}

// Built on the stack; exec() blocks until the user closes it.
void SalesChartWindow::openModal(Dialogs& dialogs, const std::string& runDirectory, QWidget* parent, ShopStore* shared)
{
    SalesChartWindow window(dialogs, runDirectory, parent, shared);
    window.exec();
}

void SalesChartWindow::openDay(const std::string& name)
{
    // Hands on the same folder and shared store the chart was built from, so the records match the
    // bar that was clicked.
    SalesRecordsWindow::openModal(dialogs_, runDirectory_, this, name, shared_);
}
