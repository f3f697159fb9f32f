// Spin boxes carry object names so tests and accessibility tools can reach each margin.
#include "PrintMarginsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

namespace {

// One entry per spin box: its row label and the object name it is found by.
struct MarginField {
    const char16_t* label;
    const char* objectName;
};

// PrintMargin order.
constexpr MarginField kFields[7] = {
    {u"左边距", "LeftMarginBox"},   {u"右边距", "RightMarginBox"},  {u"上边距", "TopMarginBox"},
    {u"下边距", "BottomMarginBox"}, {u"页眉", "HeaderBandBox"},     {u"页脚", "FooterBandBox"},
    {u"页眉与表格间距", "HeaderGapBox"},
};

} // namespace

PrintMarginsDialog::PrintMarginsDialog(const ReportGrid::PrintMargins& margins, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintMarginsDialog"));
    setWindowTitle(QStringLiteral(u"页边距设置(单位: 0.1毫米)"));
    setModal(true);

    auto* form = new QFormLayout;
    // Box i edits margin i, because kFields and PrintMargins both follow PrintMargin order; boxes_
    // keeps that order for margins().
    for (int i = 0; i < 7; ++i) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(kFields[i].objectName));
        // QSpinBox clamps setValue to this range, so a stored margin above 1000 shows as 1000, and
        // pressing OK writes 1000 back.
        box->setRange(0, kMaximum);
        box->setValue(margins[i]);
        form->addRow(QString::fromUtf16(kFields[i].label), box);
        boxes_[i] = box;
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Giving the dialog as parent installs this layout on it; addLayout makes the form layout its
    // child.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

ReportGrid::PrintMargins PrintMarginsDialog::margins() const
{
    ReportGrid::PrintMargins values{};
    for (int i = 0; i < 7; ++i)
        values[i] = boxes_[i]->value();
    return values;
}

bool PrintMarginsDialog::edit(ReportGrid& grid, QWidget* parent)
{
    // Cancel or closing the dialog returns false and leaves the grid's margins as they were.
    PrintMarginsDialog dialog(grid.printMargins(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    grid.setPrintMargins(dialog.margins());
    return true;
}
