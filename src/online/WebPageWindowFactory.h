// The contract between the program and its browser module, which is loaded only when the
// small browser window is first wanted (the web engine is too heavy to link into the program).
#pragma once

#include <QString>
#include <QtPlugin>

class QUrl;
class QWidget;

class WebPageWindowFactory {
public:
    virtual ~WebPageWindowFactory() = default;

    // A new window owned by owner, deleted when closed, already loading address.
    virtual QWidget* createWebPageWindow(const QUrl& address, QWidget* owner) = 0;
};

#define WebPageWindowFactory_iid "org.orvanto.WebPageWindowFactory/1.0"
Q_DECLARE_INTERFACE(WebPageWindowFactory, WebPageWindowFactory_iid)

// The caption after a page reported its title: the title, unless it is empty.
inline QString webPageCaption(const QString& currentCaption, const QString& pageTitle)
{
    return pageTitle.isEmpty() ? currentCaption : pageTitle;
}
