// Keys are taken at the application's event filter, before a blocked window drops them or a
// hidden one swallows them. A copy handed to the box is let through by its address alone, so
// a key that arrives while a handed one runs a nested loop still waits its turn.
#include "ScanKeyGate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {
// Long enough for any window system to activate a new window, short for a person waiting.
constexpr int kFallbackMs = 1500;
}

ScanKeyGate::ScanKeyGate(QObject* parent) : QObject(parent)
{
    fallback_.setSingleShot(true);
    fallback_.setInterval(kFallbackMs);
    connect(&fallback_, &QTimer::timeout, this, [this] { deliver(true); });
}

ScanKeyGate::~ScanKeyGate()
{
    if (installed_)
        qApp->removeEventFilter(this);
}

void ScanKeyGate::hold()
{
    box_ = nullptr;
    fallback_.stop();
    if (!installed_) {
        qApp->installEventFilter(this);
        installed_ = true;
    }
}

void ScanKeyGate::deliverTo(QWidget* box)
{
    if (!installed_)
        return; // nothing was held: the keys already go where the focus is
    box_ = box;
    fallback_.start();
    deliver(false);
}

bool ScanKeyGate::boxReady() const
{
    return box_ && box_->isVisible() && box_->hasFocus() && box_->window()->isActiveWindow();
}

bool ScanKeyGate::aboveTheBox() const
{
    // A message box the box's window opened (a failed sale) answers its own keys.
    QWidget* modal = QApplication::activeModalWidget();
    return modal && box_ && modal != box_->window();
}

bool ScanKeyGate::keepsKeys() const
{
    return installed_ && (!boxReady() || !waiting_.empty());
}

bool ScanKeyGate::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod: // what an input method commits instead of the keys
        if (event != passing_ && keepsKeys() && !aboveTheBox()) {
            waiting_.emplace_back(event->clone());
            return true;
        }
        break;
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
        // Not from inside the focus change itself: the keys may close the window they reach.
        if (box_ && !deliveryQueued_) {
            deliveryQueued_ = true;
            QMetaObject::invokeMethod(this, [this] {
                deliveryQueued_ = false;
                deliver(false);
            }, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ScanKeyGate::deliver(bool evenWithoutFocus)
{
    if (!installed_ || !box_)
        return;
    if (evenWithoutFocus && !boxReady() && box_->isVisible()) {
        box_->activateWindow();
        box_->setFocus(Qt::OtherFocusReason);
    }
    const auto canDeliver = [this, evenWithoutFocus] {
        return boxReady() || (evenWithoutFocus && box_ && box_->isVisible());
    };
    // A key handed on may open a nested loop (the next scanned sale, from the search box) whose
    // own delivery takes the following keys from the front: the order holds either way.
    while (!waiting_.empty() && canDeliver()) {
        std::unique_ptr<QEvent> key = std::move(waiting_.front());
        waiting_.pop_front();
        QEvent* outer = passing_;
        passing_ = key.get();
        // The key may confirm the sale and close the box's window; then hold() has taken the
        // box away and the rest waits for the next one.
        QCoreApplication::sendEvent(box_.data(), key.get());
        passing_ = outer;
    }
    if (waiting_.empty() && canDeliver())
        open();
}

void ScanKeyGate::open()
{
    fallback_.stop();
    box_ = nullptr;
    if (installed_) {
        qApp->removeEventFilter(this);
        installed_ = false;
    }
}
