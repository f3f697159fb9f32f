// Shows other tills' changes in the main window as they happen. A change notice waits while the
// user is in a modal window or while this till is itself waiting for the store, and is shown once
// the main window is free again; a burst of notices gives one refresh.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class MainWindow;

class LiveRefresh : public QObject {
public:
    // busy tells whether this till is waiting for the store right now.
    LiveRefresh(MainWindow& window, std::function<bool()> busy, QObject* parent = nullptr);

    // A change notice arrived (or a wait ended): refresh as soon as the window is free.
    void changed();
    void retry();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshNow();

    MainWindow& window_;
    std::function<bool()> busy_;
    QTimer soon_;
    bool pending_ = false;
    bool blocked_ = false; // a modal window is open over the main window
};
