// The about window: who made the program, two links to the maker's site and the way to the
// update check. It holds no state of its own.
#pragma once

#include <QDialog>

#include <functional>

class WebLinks;

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    // openUpdateWindow runs when CheckUpdateButton is clicked, with this window as the parent.
    AboutWindow(WebLinks& links, std::function<void(QWidget* about)> openUpdateWindow, QWidget* parent = nullptr);
};
