// The banner in the real main window: ten seconds after the window appears the site is asked
// once; whatever the answer, the timer is done and no message box is raised.
#include "FakeDialogs.h"
#include "LocalHttpServer.h"
#include "MainWindow.h"
#include "OnlineServices.h"
#include "RecordStore.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestBannerTimer : public QObject {
    Q_OBJECT

private slots:
    void askedOnceThenStopped_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("shown");
        QTest::newRow("site unreachable") << false << false;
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
        OnlineServices online(dialogs, {reachable ? server.base().toStdString()
                                                  : LocalHttpServer::unreachableBase().toStdString(),
                                        runDirectory.path().toStdString(), "", QString()});
        online.installHooks(window.hooks(), [&] { return &window; }, [&] { return window.bannerPicture(); });
        int fired = 0;
        const auto load = window.hooks().bannerTimerFired;
        window.hooks().bannerTimerFired = [&] { ++fired; load(); };
        auto* timer = window.findChild<QTimer*>("BannerTimer");
        QVERIFY(timer && timer->isActive());
        window.show();

        QTRY_COMPARE_WITH_TIMEOUT(fired, 1, 20000);

        QVERIFY(!timer->isActive());
        QCOMPARE(window.bannerPicture()->isVisible(), shown);
        QCOMPARE(window.bannerPicture()->x(), window.width() - 359);
        QCOMPARE(server.timesRequested("/soft\\vornexa11\\guanggaokaiguan.txt"), reachable ? 1 : 0);
        QVERIFY(dialogs.boxes.empty());
    }
};

QTEST_MAIN(TestBannerTimer)
#include "tst_bannertimer.moc"
