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

OnlineServices::OnlineServices(Dialogs& dialogs, RunDirectory runDirectory, Settings settings)
    : m_dialogs(dialogs)
    , m_runDirectory(std::move(runDirectory))
    , m_settings(std::move(settings))
    , m_pages(CurlHttpClient::pageLimits())
    , m_downloads(CurlHttpClient::downloadLimits())
    , m_shell(m_desktop, showSelectableMessage)
    , m_links(m_settings.makerSite, m_shell)
    , m_banner(m_settings.makerSite, m_pages, m_shell)
    , m_webPage(m_settings.webPagePluginPath)
{
}

OnlineServices::~OnlineServices()
{
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
}

void OnlineServices::openAbout(QWidget* parent)
{
    // The update window opens above the about window, which stays open beneath it.
    AboutWindow about(m_links, [this](QWidget* about) { openUpdate(about); }, parent);
    about.exec();
}

void OnlineServices::openUpdate(QWidget* parent)
{
    UpdateCheck check(m_pages, m_downloads, m_shell, m_dialogs,
                      {m_settings.makerSite, m_runDirectory.path(), m_settings.updatePublicKey});
    UpdateWindow window(check, parent);
    window.exec();
}

void OnlineServices::openWebPage(QWidget* owner)
{
    m_webPage.open(QString::fromStdString(m_links.webPageAddress()), owner);
}

void OnlineServices::statusBarPressed()
{
    m_links.openStatusBarLink();
}

void OnlineServices::loadBanner(QLabel* bannerPicture)
{
    m_banner.loadBanner([this, box = QPointer<QLabel>(bannerPicture)] {
        if (box)
            showBannerPicture(box, m_banner.picture());
    });
}

void OnlineServices::bannerReleased()
{
    m_banner.bannerReleased();
}

void OnlineServices::connectTo(MainWindow& window)
{
    // The window's end drops these connections by itself; ours drops them in the destructor.
    MainWindow* w = &window;
    m_connections = {
        QObject::connect(w, &MainWindow::aboutRequested, w, [this, w] { openAbout(w); }),
        QObject::connect(w, &MainWindow::noticePressed, w, [this, w] { openWebPage(w); }),
        QObject::connect(w, &MainWindow::statusBarPressed, w, [this] { statusBarPressed(); }),
        QObject::connect(w, &MainWindow::bannerTimerFired, w, [this, w] { loadBanner(w->bannerPicture()); }),
        QObject::connect(w, &MainWindow::bannerReleased, w, [this] { bannerReleased(); }),
    };
}
