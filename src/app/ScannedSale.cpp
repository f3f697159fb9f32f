// The sale window is shown without modality: a modal window blocks the main window the window
// system's way, and Qt drops the keys that reach a blocked window before any filter can see
// them, which are exactly the keys a scanner types before the sale window has the focus. The
// stand-in below refuses the main window's input instead, after the key gate had its turn.
#include "ScannedSale.h"

#include "Gbk.h"
#include "MainWindow.h"
#include "SalesOutbound.h"
#include "SalesOutboundWindow.h"
#include "ScanKeyGate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

// Stands in for modality while a scanned sale's window is open: the main window takes no
// input and hands the activation on. A modal window would block the main window the window
// system's way, and Qt drops the keys that reach a blocked window before any filter sees them:
// the keys a scanner types before the sale window has the focus.
class MainWindowHeld : public QObject {
public:
    MainWindowHeld(QWidget& main, QWidget& sale, const ScanKeyGate& gate) : main_(main), sale_(sale), gate_(gate)
    {
        qApp->installEventFilter(this);
    }
    ~MainWindowHeld() override { qApp->removeEventFilter(this); }

    // The sale window is about to go: the main window may take the keyboard back.
    void release() { closing_ = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool onMain = widget ? widget->window() == &main_ : watched == static_cast<QObject*>(main_.windowHandle());
        if (!onMain)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
            return gate_.isOpen(); // while the gate holds, the keys are its own
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        case QEvent::Close:
            event->ignore();
            return true;
        case QEvent::WindowActivate:
            if (watched == &main_ && !closing_)
                QMetaObject::invokeMethod(&sale_, [this] { sale_.activateWindow(); }, Qt::QueuedConnection);
            return false;
        default:
            return false;
        }
    }

private:
    QWidget& main_;
    QWidget& sale_;
    const ScanKeyGate& gate_;
    bool closing_ = false;
};

} // namespace

ScannedSale::ScannedSale(MainWindow& main, ScanKeyGate& keys) : main_(main), keys_(keys)
{
    keys_.hold();
}

void ScannedSale::prepare(SalesOutboundWindow& window, SalesOutbound& sale)
{
    sale.setSuccessNotice([this](const std::string& text) { main_.statusBar()->showMessage(toQString(text)); });
    window.startAtQuantity();
    QObject::connect(&window, &QDialog::finished, &keys_, [this] { keys_.hold(); });
    keys_.deliverTo(window.quantityBox());
}

void ScannedSale::run(SalesOutboundWindow& window)
{
    MainWindowHeld held(main_, window, keys_);
    // The sale window stays until the search box has the keyboard: gone at once, the keys
    // typed before the window system focuses the main window would reach no window at all.
    window.setBeforeClosing([this, &held](std::function<void()> close) {
        keys_.hold();
        held.release();
        main_.returnToSearchBox();
        waitForSearchBox(std::move(close));
    });
    QEventLoop loop;
    QObject::connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
    window.show();
    window.activateWindow();
    loop.exec(QEventLoop::DialogExec);
}

void ScannedSale::finish()
{
    main_.returnToSearchBox();
    keys_.deliverTo(main_.searchBox());
}

// Polls rather than waits for one event: the activation may already be under way or done.
void ScannedSale::waitForSearchBox(std::function<void()> then)
{
    auto* poll = new QTimer(&main_);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, started, then = std::move(then)] {
        // Past the wait, the window goes anyway; the gate hands the keys on by itself then.
        if (!main_.isActiveWindow() && started->elapsed() < 1000)
            return;
        poll->stop();
        poll->deleteLater();
        then();
    });
    poll->start();
}
