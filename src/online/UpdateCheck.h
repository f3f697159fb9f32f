// What UpdateWindow shows and does, without the widgets. The check is in one UpdateState at a
// time; the action button's caption and whether it can be pressed follow from that state.
// An installer runs only when it is non-empty and signed with the release key.
// Fetches answer later; destroying the check ends whatever it was still waiting for.
#pragma once

#include "HttpClient.h"
#include "Shell.h"

#include <QObject>

#include <functional>
#include <string>

class Dialogs;

enum class UpdateState {
    Opening,       // "下载更新", before the check has started
    Checking,      // "请稍后...", disabled
    CheckFailed,   // "重试": the site did not answer the probe
    UpdateOffered, // "开始更新", also after a failed download
    UpToDate,      // "暂无更新", disabled
    Downloading,   // "下载中...", disabled
};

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
    ~UpdateCheck();
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // Texts are GBK.
    const std::string& text() const { return text_; }
    UpdateState state() const { return state_; }
    std::string actionCaption() const { return actionCaption(state_); }
    bool actionEnabled() const { return actionEnabled(state_); }
    static std::string actionCaption(UpdateState state);
    static bool actionEnabled(UpdateState state);
    bool manualDownloadVisible() const { return manualDownloadVisible_; }
    int progress() const { return progress_; }
    bool closeRequested() const { return closeRequested_; }
    bool busy() const { return busy_; } // a check or download has not come back yet
    std::string installerPath() const;

    // Both start the work and return; changed reports each step. Ignored while busy.
    void runUpdateCheck();
    void downloadUpdate();
    void actionClicked();
    void manualDownloadReleased();

    // Called after every visible step.
    std::function<void()> changed;

private:
    void probeArrived(const HttpResult& probe);
    void noticeArrived(const HttpResult& notice);
    void installerArrived(const HttpResult& installer);
    void installerChecked(int outcome);
    void begin();
    void finish();
    void failDownload(const std::string& reason);
    void notify();

    HttpClient& pages_;
    HttpClient& downloads_;
    Shell& shell_;
    Dialogs& dialogs_;
    Settings settings_;

    std::string text_;
    UpdateState state_ = UpdateState::Opening;
    bool manualDownloadVisible_ = true;
    int progress_ = 0;
    bool closeRequested_ = false;
    bool busy_ = false;

    // Receives the answers; its end cancels the fetches and checks still under way.
    QObject receiver_;
};
