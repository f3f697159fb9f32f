// What UpdateWindow shows and does, without the widgets. The caption of the action button is
// the state: "下载更新" at opening, "请稍后..." while checking, "重试" after a failed probe,
// "开始更新" with an update offered, "暂无更新" with none, "下载中..." while downloading.
// An installer runs only when it is non-empty and signed with the release key.
#pragma once

#include "HttpClient.h"
#include "Shell.h"

#include <functional>
#include <string>

class Dialogs;

class UpdateCheck {
public:
    struct Settings {
        std::string makerSite;
        std::string runDirectory;   // where "erp(1).exe" is written
        std::string publicKeyBase64; // release key; empty = no installer ever runs
    };

    // pages fetches the small files of the site, downloads the installer.
    UpdateCheck(HttpClient& pages, HttpClient& downloads, Shell& shell, Dialogs& dialogs,
                Settings settings);

    // Texts are GBK.
    const std::string& text() const { return m_text; }
    const std::string& actionCaption() const { return m_caption; }
    bool actionEnabled() const { return m_actionEnabled; }
    bool manualDownloadVisible() const { return m_manualDownloadVisible; }
    int progress() const { return m_progress; }
    bool closeRequested() const { return m_closeRequested; }
    std::string installerPath() const;

    void runUpdateCheck();
    void downloadUpdate();
    void actionClicked();
    void manualDownloadReleased();

    // Called after every visible step, so a form can repaint while a fetch blocks the thread.
    std::function<void()> changed;

private:
    void setState(const std::string& caption, bool enabled);
    void failDownload(const std::string& reason);
    void notify();

    HttpClient& m_pages;
    HttpClient& m_downloads;
    Shell& m_shell;
    Dialogs& m_dialogs;
    Settings m_settings;

    std::string m_text;
    std::string m_caption;
    bool m_actionEnabled = true;
    bool m_manualDownloadVisible = true;
    int m_progress = 0;
    bool m_closeRequested = false;
};
