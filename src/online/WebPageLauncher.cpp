// Chromium's sandbox refuses to start as root; only then is it switched off, and only before
// the engine first starts, since it reads the setting once. The engine also needs an OpenGL
// context shared with the application's; Qt would create it at start-up, loading the GL driver
// into every run, so it is made here, just before the engine is first loaded.
#include "WebPageLauncher.h"

#include "WebPageWindowFactory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QUrl>

#include <unistd.h>

// Exported by Qt Gui for the browser engine, which declares it the same way.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// What the application object does at start when Qt::AA_ShareOpenGLContexts is set.
void shareOpenGLContexts()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

WebPageWindowFactory* loadFactory(const QString& path)
{
    if (!QFileInfo::exists(path))
        return nullptr;
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    shareOpenGLContexts();
    QPluginLoader loader(path);
    return qobject_cast<WebPageWindowFactory*>(loader.instance());
}

} // namespace

WebPageLauncher::WebPageLauncher(QString pluginPath)
    : pluginPath_(std::move(pluginPath))
{
}

QString WebPageLauncher::defaultPluginPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/orvanto_webpage.so");
}

bool WebPageLauncher::open(const QString& address, QWidget* owner)
{
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return true;
    }
    WebPageWindowFactory* factory = loadFactory(pluginPath_);
    if (!factory)
        return false;
    window_ = factory->createWebPageWindow(QUrl(address), owner);
    if (!window_)
        return false;
    window_->show();
    return true;
}
