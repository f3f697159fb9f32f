// Creating the first window is what starts the web engine.
#include "WebPagePlugin.h"

#include "WebPageWindow.h"

QWidget* WebPagePlugin::createWebPageWindow(const QUrl& address, QWidget* owner)
{
    return new WebPageWindow(address, owner);
}
