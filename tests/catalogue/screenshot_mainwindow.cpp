// Saves a picture of the main window over a fresh seed table, for looking at the layout by eye:
//   screenshot_mainwindow <picture.png>   (run under xvfb-run or QT_QPA_PLATFORM=offscreen)
// Pictures belong in /tmp, not in the repository.
#include "MainWindow.h"
#include "QtDialogs.h"
#include "RecordStore.h"
#include "Theme.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <picture.png>\n", argv[0]);
        return 2;
    }
    applyTheme();
    QTemporaryDir dir;
    RecordStore store;
    QtDialogs dialogs;
    MainWindow window(dir.path().toStdString(), store, dialogs);
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        return 1;
    window.productList().selectRow(1);
    QTest::qWait(200);
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
