// The preview asks for pages whenever it needs them and again, on the chosen printer, after the
// system print dialog; both go through paint().
#include "ProductReportPreview.h"

#include "Dialogs.h"
#include "Gbk.h"
#include "ProductReport.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

ProductReportPreview::ProductReportPreview(const ProductListAccess& list, Dialogs& dialogs, QWidget* parent)
    : m_list(list), m_dialogs(dialogs), m_parent(parent)
{
}

void ProductReportPreview::exec()
{
    BuildProductReport(m_list, m_grid);

    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    QPrintPreviewDialog preview(&printer, m_parent);
    preview.setWindowTitle(QStringLiteral(u"打印预览"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this](QPrinter* target) { paint(*target); });
    preview.exec();
}

void ProductReportPreview::paint(QPrinter& printer)
{
    switch (ReportRenderer(m_grid).render(printer)) {
    case ReportRenderer::Result::Printed:
        if (printer.printerState() != QPrinter::Error)
            return;
        [[fallthrough]];
    case ReportRenderer::Result::FailedPartWay:
        m_dialogs.inform(gbk("打印表格出错,请检查打印设置或稍候重试!"), gbk("错误"), MessageIcon::Error);
        return;
    case ReportRenderer::Result::DeviceNotReady:
        m_dialogs.inform(gbk("打印机初始化出错,请检查打印设置!"), gbk("错误"), MessageIcon::Error);
        return;
    }
}
