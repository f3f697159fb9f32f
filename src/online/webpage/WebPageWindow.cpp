// The title is read from the document itself: the view's own title() falls back to the
// address when a page has none, and an empty title must leave the caption alone.
#include "WebPageWindow.h"

#include "WebPageWindowFactory.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

WebPageWindow::WebPageWindow(const QUrl& address, QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("WebPageWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("软件推荐"));
    move(50, 50);
    resize(965, 408);

    browser_ = new QWebEngineView(this);
    browser_->setObjectName(QStringLiteral("PageBrowser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);

    connect(browser_, &QWebEngineView::loadFinished, this, [this](bool) { pageLoaded(); });
    browser_->load(address);
}

void WebPageWindow::pageLoaded()
{
    browser_->page()->runJavaScript(QStringLiteral("document.title"), [window = QPointer<WebPageWindow>(this)](const QVariant& title) {
        if (window)
            window->setWindowTitle(webPageCaption(window->windowTitle(), title.toString()));
    });
}
