// The banner in the real main window: ten seconds after the window appears the site is asked
// once; whatever the answer, the timer is done and no message box is raised. Until the site is
// first asked, no network library is in the process. While a silent site keeps the banner
// waiting, the main window goes on with its events, and closing the program drops the fetch.
#include "FakeDialogs.h"
#include "LocalHttpServer.h"
#include "MainWindow.h"
#include "OnlineServices.h"
#include "RecordStore.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// Each slot builds its own server, run directory, window and online services, so no object passes
// between slots; only the libraries already loaded into the process carry over, because QtTest
// runs the slots in the order they are declared.
class TestBannerTimer : public QObject {
    Q_OBJECT

    static bool mapped(const char* library)
    {
        // /proc/self/maps lists every file mapped into this process, so a shared library appears
        // there once it has been loaded.
        QFile maps(QStringLiteral("/proc/self/maps"));
        // This is a plain substring match over the whole map. A map that cannot be opened counts
        // as "not mapped".
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    }

private slots:
    // Runs first: the later slots load libcurl.
    void networkLibrariesWaitForTheFirstFetch()
    {
        LocalHttpServer server;
        // The path keeps its backslashes as they are, and the request count below is looked up by
        // this same string.
        server.serve("/soft\\vornexa11\\guanggaokaiguan.txt", "1");
        QTemporaryDir runDirectory;
        RecordStore store;
        FakeDialogs dialogs;
        MainWindow window(runDirectory.path().toStdString(), store, dialogs);
        // The first setting points the services at the local server; the other two are left empty.
        OnlineServices online(dialogs, RunDirectory(runDirectory.path().toStdString()),
                              {server.base().toStdString(), "", QString()});
        // The services are connected before the window is shown, so every signal the window sends
        // from then on reaches them.
        online.connectTo(window);
        window.show();
        // Waiting for the window to be exposed means that anything showing it would load is
        // already loaded before the map is read.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Each name is reported on its own if it is found, so a failure names the library that was
        // loaded too early.
        for (const char* library : {"libcurl", "libsodium", "libssl", "libgnutls", "orvanto_webpage"})
            QVERIFY2(!mapped(library), library);

        // Emitting the timer's signal directly starts the fetch without waiting for the timer
        // itself.
        emit window.bannerTimerFired();
        QTRY_COMPARE(server.timesRequested("/soft\\vornexa11\\guanggaokaiguan.txt"), 1);
        // libcurl appears only now, so the first fetch is what loaded it.
        QVERIFY(mapped("libcurl"));
    }

    void askedOnceThenStopped_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("shown");
        // With nothing listening, the picture stays hidden and the server counts no request.
        QTest::newRow("site unreachable") << false << false;
        // With the site reachable, the body "0" on the backslashed path is the answer this row
        // expects to show the picture.
        QTest::newRow("switch on") << true << true;
    }

    void askedOnceThenStopped()
    {
        QFETCH(bool, reachable);
        QFETCH(bool, shown);
        LocalHttpServer server;
        server.serve("/soft\\vornexa11\\guanggaokaiguan.txt", "0");
        server.serve("/soft\\vornexa11\\guanggao.txt", "http://www.example.com/");
        QTemporaryDir runDirectory;
        RecordStore store;
        FakeDialogs dialogs;
        MainWindow window(runDirectory.path().toStdString(), store, dialogs);
        // An unreachable base makes the fetch fail without ever touching the local server, which
        // is why the request count below is 0 for that row.
        OnlineServices online(dialogs, RunDirectory(runDirectory.path().toStdString()),
                              {reachable ? server.base().toStdString()
                                         : LocalHttpServer::unreachableBase().toStdString(),
                               "", QString()});
        online.connectTo(window);
        int fired = 0;
        QObject::connect(&window, &MainWindow::bannerTimerFired, [&] { ++fired; });
        // The timer is found by its object name, and it must already be running before show(), so
        // the window's constructor starts it.
        auto* timer = window.findChild<QTimer*>("BannerTimer");
        QVERIFY(timer && timer->isActive());
        window.show();

        // Here the real timer is awaited. The 20-second limit leaves room beyond its interval on a
        // slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(fired, 1, 20000);
        // The signal firing only starts the fetch; bannerLoading() going false is what shows the
        // answer has been handled.
        QTRY_VERIFY(!online.bannerLoading());

        // The timer is stopped after one firing whatever the answer, so the site is never asked a
        // second time.
        QVERIFY(!timer->isActive());
        QCOMPARE(window.bannerPicture()->isVisible(), shown);
        // The picture's position is checked in both rows, so it is placed the same way whether it
        // is shown or not.
        QCOMPARE(window.bannerPicture()->x(), window.width() - 359);
        QCOMPARE(server.timesRequested("/soft\\vornexa11\\guanggaokaiguan.txt"), reachable ? 1 : 0);
        QVERIFY(dialogs.boxes.empty());
    }

    void theMainWindowRunsWhileTheSiteIsSilent()
    {
        LocalHttpServer server;
        // This reply leaves the connection open with no answer, which the checks below on
        // openConnections() and bannerLoading() depend on.
        server.serve("/soft\\vornexa11\\guanggaokaiguan.txt", LocalHttpServer::Reply{{}, 200, {}, true});
        QTemporaryDir runDirectory;
        RecordStore store;
        FakeDialogs dialogs;
        MainWindow window(runDirectory.path().toStdString(), store, dialogs);
        // The services are held in a unique_ptr so they can be destroyed while their fetch is
        // still waiting.
        auto online = std::make_unique<OnlineServices>(
            dialogs, RunDirectory(runDirectory.path().toStdString()),
            OnlineServices::Settings{server.base().toStdString(), "", QString()});
        online->connectTo(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* search = window.findChild<QLineEdit*>("SearchBox");
        QVERIFY(search);

        emit window.bannerTimerFired();
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        // A 1 ms timer that keeps ticking, together with a key that reaches the search box, shows
        // the event loop is not blocked by the waiting fetch.
        tick.start(1);
        QCoreApplication::postEvent(search, new QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, "k"));

        // All three conditions are polled together, so the typing and ticking are seen while the
        // connection is still open.
        QTRY_VERIFY(ticks > 0 && search->text() == "k" && server.openConnections() == 1);
        QVERIFY(online->bannerLoading());
        QVERIFY(window.bannerPicture()->isHidden());

        online.reset(); // what the end of the program does

        // The server sees the connection close only because destroying the services ended the
        // fetch.
        QTRY_COMPARE(server.openConnections(), 0);
        // The picture is still hidden, so no late answer reached the window after the services
        // were gone.
        QVERIFY(window.bannerPicture()->isHidden());
        QVERIFY(dialogs.boxes.empty());
    }
};

QTEST_MAIN(TestBannerTimer)
#include "tst_bannertimer.moc"
