// The update check gets fresh state for each opening of its window; the banner keeps its
// link for the whole run.
#include "OnlineServices.h"

#include "AboutWindow.h"
#include "BannerView.h"
#include "MainWindow.h"
#include "MakerSite.h"
#include "SelectableMessage.h"
#include "UpdateCheck.h"
#include "UpdateSignature.h"
#include "UpdateWindow.h"

#include <QLabel>
#include <QPointer>

OnlineServices::Settings OnlineServices::defaultSettings()
{
    return {defaultMakerSite(), defaultUpdatePublicKey(), WebPageLauncher::defaultPluginPath()};
}

// Members are built in declaration order: settings_ is filled before links_ and banner_ read its
// site, and pages_ and shell_ exist before banner_ keeps references to them.
OnlineServices::OnlineServices(Dialogs& dialogs, RunDirectory runDirectory, Settings settings)
    : dialogs_(dialogs)
    , runDirectory_(std::move(runDirectory))
    , settings_(std::move(settings))
    , pages_(CurlHttpClient::pageLimits())
    , downloads_(CurlHttpClient::downloadLimits())
    , shell_(desktop_, showSelectableMessage)
    , links_(settings_.makerSite, shell_)
    , banner_(settings_.makerSite, pages_, shell_)
    , webPage_(settings_.webPagePluginPath)
{
}

OnlineServices::~OnlineServices()
{
    // Window signals would otherwise still call lambdas holding this after it is gone.
    for (const QMetaObject::Connection& connection : connections_)
        QObject::disconnect(connection);
}

void OnlineServices::openAbout(QWidget* parent)
{
    // The update window opens above the about window, which stays open beneath it.
    AboutWindow about(links_, [this](QWidget* about) { openUpdate(about); }, parent);
    // Blocks until the about window closes, with the update window possibly opened on top
    // meanwhile.
    about.exec();
}

void OnlineServices::openUpdate(QWidget* parent)
{
    // A fresh check for each window; when exec returns, its end drops any fetch still pending.
    UpdateCheck check(pages_, downloads_, shell_, dialogs_,
                      {settings_.makerSite, runDirectory_.path(), settings_.updatePublicKey});
    UpdateWindow window(check, parent);
    window.exec();
}

void OnlineServices::openWebPage(QWidget* owner)
{
    webPage_.open(QString::fromStdString(links_.webPageAddress()), owner);
}

void OnlineServices::statusBarPressed()
{
    links_.openStatusBarLink();
}

void OnlineServices::loadBanner(QLabel* bannerPicture)
{
    // The QPointer turns null if the label is destroyed before the picture arrives, so nothing is
    // drawn into a deleted widget.
    banner_.loadBanner([this, box = QPointer<QLabel>(bannerPicture)] {
        if (box)
            showBannerPicture(box, banner_.picture());
    });
}

void OnlineServices::bannerReleased()
{
    banner_.bannerReleased();
}

void OnlineServices::connectTo(MainWindow& window)
{
    // The window's end drops these connections by itself; ours drops them in the destructor.
    MainWindow* w = &window;
    // Each connection uses the window as context, so Qt drops it when the window goes; the handles
    // are kept for the destructor.
    connections_ = {
        QObject::connect(w, &MainWindow::aboutRequested, w, [this, w] { openAbout(w); }),
        QObject::connect(w, &MainWindow::noticePressed, w, [this, w] { openWebPage(w); }),
        QObject::connect(w, &MainWindow::statusBarPressed, w, [this] { statusBarPressed(); }),
        QObject::connect(w, &MainWindow::bannerTimerFired, w, [this, w] { loadBanner(w->bannerPicture()); }),
        QObject::connect(w, &MainWindow::bannerReleased, w, [this] { bannerReleased(); }),
    };
}
