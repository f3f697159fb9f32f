// Chromium's sandbox refuses to start as root; only then is it switched off, and only before
// the engine first starts, since it reads the setting once.
#include "WebPageLauncher.h"

#include "WebPageWindowFactory.h"

#include <QCoreApplication>
#include <QPluginLoader>
#include <QUrl>

#include <unistd.h>

namespace {

WebPageWindowFactory* loadFactory(const QString& path)
{
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QPluginLoader loader(path);
    return qobject_cast<WebPageWindowFactory*>(loader.instance());
}

} // namespace

WebPageLauncher::WebPageLauncher(QString pluginPath)
    : m_pluginPath(std::move(pluginPath))
{
}

QString WebPageLauncher::defaultPluginPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/orvanto_webpage.so");
}

bool WebPageLauncher::open(const QString& address, QWidget* owner)
{
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return true;
    }
    WebPageWindowFactory* factory = loadFactory(m_pluginPath);
    if (!factory)
        return false;
    m_window = factory->createWebPageWindow(QUrl(address), owner);
    if (!m_window)
        return false;
    m_window->show();
    return true;
}
