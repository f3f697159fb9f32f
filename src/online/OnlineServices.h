// Everything the main window reaches on the maker's site, wired once for the life of the
// process: the about window, the two links, the small browser window and the banner. Its end
// ends every fetch still under way, so closing the program never waits on the network.
#pragma once

#include "Banner.h"
#include "CurlHttpClient.h"
#include "DesktopShell.h"
#include "RunDirectory.h"
#include "TellingShell.h"
#include "WebLinks.h"
#include "WebPageLauncher.h"

#include <QMetaObject>

#include <string>
#include <vector>

class Dialogs;
class MainWindow;
class QLabel;
class QWidget;

class OnlineServices {
public:
    struct Settings {
        std::string makerSite;
        std::string updatePublicKey;
        QString webPagePluginPath;
    };
    // The build's site and key and the executable's plugin folder.
    static Settings defaultSettings();

    // runDirectory: where a downloaded installer is written; the wiring decides it.
    OnlineServices(Dialogs& dialogs, RunDirectory runDirectory, Settings settings = defaultSettings());
    ~OnlineServices();
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

    void openAbout(QWidget* parent);
    void openUpdate(QWidget* parent);
    void openWebPage(QWidget* owner);
    void statusBarPressed();
    void loadBanner(QLabel* bannerPicture);
    void bannerReleased();
    bool bannerLoading() const { return banner_.loading(); }

    // Answers the main window's about, notice, status bar and banner signals until either ends.
    void connectTo(MainWindow& window);

private:
    Dialogs& dialogs_;
    RunDirectory runDirectory_;
    Settings settings_;
    CurlHttpClient pages_;
    CurlHttpClient downloads_;
    DesktopShell desktop_;
    TellingShell shell_;
    WebLinks links_;
    Banner banner_;
    WebPageLauncher webPage_;
    std::vector<QMetaObject::Connection> connections_;
};
