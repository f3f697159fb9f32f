// The points where the main window hands over to the windows of the other subsystems.
// The main window does its own checks first (rows present, a selected row, EditorCaption)
// and then calls the hook; an empty hook does nothing. src/app/main.cpp fills them.
#pragma once

#include <functional>
#include <string>

struct MainWindowHooks {
    std::function<void()> tableOpened;        // once the table is open, before the list first loads
    std::function<void()> openSalesOutbound;                          // list has at least one row
    std::function<void()> openSalesRecords;
    std::function<void(const std::string& editorCaption)> openProductEditor; // GBK "新建商品" / "修改商品信息"
    std::function<void()> openExport;                                 // a row is selected
    std::function<void()> printReport;
    std::function<void()> openAbout;
    std::function<void()> noticePressed;      // NoticeLabel, left button pressed
    std::function<void()> statusBarPressed;   // StatusBar, left button pressed
    std::function<void()> bannerTimerFired;   // once, 10 s after the window was created
    std::function<void()> bannerReleased;     // BannerPicture, left button released
};
