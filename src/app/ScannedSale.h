// One sale opened by a scan, from the scan's Enter to the search box ready for the next one.
// Every key typed meanwhile lands where it was meant, in order: the digits after a scan in the
// quantity, the next scan in the search box. The window opens at its quantity, reports success
// in the main window's status bar instead of a box, and while it is open the main window takes
// no input, as under a modal window.
#pragma once

#include <functional>

class MainWindow;
class ScanKeyGate;
class SalesOutbound;
class SalesOutboundWindow;

class ScannedSale {
public:
    // Holds the keys from here on.
    ScannedSale(MainWindow& main, ScanKeyGate& keys);

    // On the made window, before it shows.
    void prepare(SalesOutboundWindow& window, SalesOutbound& sale);
    // Shows the window; returns once it has closed.
    void run(SalesOutboundWindow& window);
    // After the window has gone: the held keys go to the search box.
    void finish();

private:
    void waitForSearchBox(std::function<void()> then);

    MainWindow& main_;
    ScanKeyGate& keys_;
};
