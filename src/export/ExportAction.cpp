// The wait cursor is on only while the program works; it is off before any box or dialog shows.
#include "ExportAction.h"

#include "Dialogs.h"
#include "ExportListToWorkbook.h"
#include "Gbk.h"
#include "ProductListAccess.h"

ExportAction::ExportAction(const ProductListAccess& list, Dialogs& dialogs, ExportProgress& progress)
    : list_(list), dialogs_(dialogs), progress_(progress)
{
}

std::string ExportAction::initialFileName()
{
    return "Orvanto商品报表.xls";
}

std::string ExportAction::sheetName()
{
    return gbk("Orvanto软件");
}

void ExportAction::tell(const char* utf8Text)
{
    dialogs_.inform(gbk(utf8Text), gbk("提示："), MessageIcon::Information);
}

ExportAction::Outcome ExportAction::startExport()
{
    // An empty list ends the run before any save dialog is shown, and the window stays open so the
    // user can try again.
    if (list_.rowCount() == 0) {
        tell("商品列表无商品！");
        return Outcome::StayOpen;
    }

    const std::string initialName = initialFileName();
    const std::string path =
        dialogs_.saveFileName(initialName, gbk("EXCEL表格文件（*.xls）"), "xls");
    // A result equal to the proposed file name counts as no choice, like an empty path, so nothing
    // is written and the window stays open.
    if (path.empty() || path == initialName) {
        tell("您未选择导出表格的保存路径，已经取消导出！");
        return Outcome::StayOpen;
    }

    dialogs_.setWaitCursor(true);
    const bool written = ExportListToWorkbook(list_, path, sheetName(), progress_);
    dialogs_.setWaitCursor(false);
    tell(written ? "恭喜导出EXCEL报表文件成功！" : "对不起导出EXCEL报表文件失败！");
    // Once a write has been tried, the window closes whether it succeeded or failed.
    return Outcome::Close;
}
