// Keys that arrive while a scanned sale hands the focus from one window to another. A scanner
// types on at once, but a new window gets the focus only when the window system says so, and
// until then keys reach a window that a modal one blocks (where they are dropped) or a window
// that is closing (where they are lost). While the gate holds, every key waits in arrival order;
// once the box meant for them has the focus in the active window they go to it, in that order,
// and after the last one keys flow as usual. A closed gate filters nothing.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <memory>

class QEvent;
class QWidget;

class ScanKeyGate : public QObject {
    Q_OBJECT
public:
    explicit ScanKeyGate(QObject* parent = nullptr);
    ~ScanKeyGate() override;

    // From now on every key waits, until deliverTo names where they belong.
    void hold();
    // The waiting keys, and any that come meanwhile, go to box once it has the focus in the
    // active window; then the gate opens. Should the window system never give box the focus,
    // they go to it after a short wait anyway rather than being held for good.
    void deliverTo(QWidget* box);
    bool isOpen() const { return !installed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool boxReady() const;
    bool keepsKeys() const;
    bool aboveTheBox() const;
    void deliver(bool evenWithoutFocus);
    void open();

    std::deque<std::unique_ptr<QEvent>> waiting_;
    QPointer<QWidget> box_;
    QEvent* passing_ = nullptr; // the waiting key being handed to the box
    bool installed_ = false;
    bool deliveryQueued_ = false;
    QTimer fallback_;
};
