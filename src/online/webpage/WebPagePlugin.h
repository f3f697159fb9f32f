// The browser module's entry point.
#pragma once

#include "WebPageWindowFactory.h"

#include <QObject>

// QPluginLoader creates this object; Q_INTERFACES lets the launcher's qobject_cast find the
// factory by its IID.
class WebPagePlugin : public QObject, public WebPageWindowFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebPageWindowFactory_iid)
    Q_INTERFACES(WebPageWindowFactory)
public:
    // Builds a new window on every call.
    QWidget* createWebPageWindow(const QUrl& address, QWidget* owner) override;
};
