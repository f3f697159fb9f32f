// The small browser window: one web view over the whole client area, its caption following
// the title of the page it shows.
#pragma once

#include <QWidget>

class QUrl;
class QWebEngineView;

class WebPageWindow : public QWidget {
    Q_OBJECT
public:
    WebPageWindow(const QUrl& address, QWidget* owner);

private:
    void pageLoaded();

    QWebEngineView* browser_;
};
