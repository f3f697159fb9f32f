// A USB barcode scanner as the program sees it: keys typed into whichever window has the focus,
// one every 5 ms, through the window system's event queue.
#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWindow>

inline void postKey(QWindow* window, QChar c)
{
    const bool enter = c == QLatin1Char('\r');
    const int key = enter ? int(Qt::Key_Return) : c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - 'A');
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(window, new QKeyEvent(type, key, Qt::NoModifier, QString(c)));
}

// A USB scanner: each key 5 ms after the one before, to the window that has the focus then.
// '\r' is Enter.
class Scanner : public QObject {
public:
    Scanner()
    {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWindow* focused = QGuiApplication::focusWindow();
            if (keys_.isEmpty() || !focused)
                return;
            postKey(focused, keys_.front());
            keys_.remove(0, 1);
        });
        timer_.start();
    }
    void type(const QString& keys) { keys_ += keys; }
    bool done() const { return keys_.isEmpty(); }

private:
    QString keys_;
    QTimer timer_;
};
