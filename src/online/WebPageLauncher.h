// Opens WebPageWindow through the browser module, once: a second request brings the open
// window to the front. Without the module nothing happens.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class WebPageLauncher {
public:
    explicit WebPageLauncher(QString pluginPath = defaultPluginPath());

    // plugins/orvanto_webpage.so beside the executable.
    static QString defaultPluginPath();

    // False when the module could not be loaded.
    bool open(const QString& address, QWidget* owner);

    QWidget* window() const { return window_; }

private:
    QString pluginPath_;
    QPointer<QWidget> window_;
};
