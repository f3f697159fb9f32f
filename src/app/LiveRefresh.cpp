// The main window hears of a modal window opening and closing (WindowBlocked, WindowUnblocked),
// so a refresh that had to wait needs no polling.
#include "LiveRefresh.h"

#include "MainWindow.h"

#include <QEvent>

LiveRefresh::LiveRefresh(MainWindow& window, std::function<bool()> busy, QObject* parent)
    : QObject(parent), window_(window), busy_(std::move(busy))
{
    soon_.setSingleShot(true);
    soon_.setInterval(0);
    connect(&soon_, &QTimer::timeout, this, &LiveRefresh::refreshNow);
    window_.installEventFilter(this);
}

void LiveRefresh::changed()
{
    pending_ = true;
    soon_.start();
}

void LiveRefresh::retry()
{
    if (pending_)
        soon_.start();
}

bool LiveRefresh::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && event->type() == QEvent::WindowBlocked) {
        blocked_ = true;
    } else if (watched == &window_ && event->type() == QEvent::WindowUnblocked) {
        blocked_ = false;
        retry();
    }
    return QObject::eventFilter(watched, event);
}

void LiveRefresh::refreshNow()
{
    // A modal window (an editor, a sale, a message) keeps what the user is doing steady; the
    // windows that change the shop reload the list themselves when they close.
    if (!pending_ || blocked_ || busy_() || !window_.isVisible())
        return;
    pending_ = false;
    window_.refreshProducts();
}
