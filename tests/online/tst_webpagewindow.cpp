// The small browser window, loaded as a module as the program does it, showing pages of a
// local site: its caption follows the page title and ignores an empty one.
#include "FakeDialogs.h"
#include "LocalHttpServer.h"
#include "MainWindow.h"
#include "OnlineServices.h"
#include "RecordStore.h"
#include "WebPageLauncher.h"
#include "WebPageWindowFactory.h"

#include <QApplication>
#include <QLabel>
#include <QMovie>
#include <QOpenGLContext>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

namespace {

LocalHttpServer::Reply page(const QByteArray& title)
{
    const QByteArray head = title.isNull() ? QByteArray() : "<title>" + title + "</title>";
    return {"<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + head + "</head><body>推荐</body></html>",
            200, "text/html; charset=utf-8"};
}

} // namespace

class TestWebPageWindow : public QObject {
    Q_OBJECT

private slots:
    void captionRule_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::newRow("title") << "精品软件" << "精品软件";
        QTest::newRow("empty title") << "" << "软件推荐";
    }

    void captionRule()
    {
        QFETCH(QString, title);
        QFETCH(QString, caption);
        QCOMPARE(webPageCaption(QStringLiteral("软件推荐"), title), caption);
    }

    void withoutTheModuleNothingHappens()
    {
        QWidget owner;
        WebPageLauncher launcher(QStringLiteral("/nonexistent/orvanto_webpage.so"));
        QVERIFY(!launcher.open(QStringLiteral("http://127.0.0.1:9/"), &owner));
        QVERIFY(!launcher.window());
        QVERIFY(owner.findChildren<QWidget*>().isEmpty());
    }

    void captionFollowsThePageTitle()
    {
        LocalHttpServer server;
        server.serve("/huandengpian/putong/", page("幻灯片推荐"));
        server.serve("/untitled", page({}));
        server.serve("/empty-title", page(""));
        server.serve("/second", page("第二页"));
        QWidget owner;
        WebPageLauncher launcher(QStringLiteral(ORVANTO_WEBPAGE_PLUGIN));

        // The program does not ask for the engine's shared OpenGL context at start; the first
        // window must leave it in place.
        QVERIFY(launcher.open(server.base() + "/huandengpian/putong/", &owner));
        QVERIFY(QOpenGLContext::globalShareContext());
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
        QWidget* window = launcher.window();
        QVERIFY(window);
        QCOMPARE(window->parentWidget(), &owner);
        QVERIFY(window->isWindow());
        QCOMPARE(window->size(), QSize(965, 408));
        QCOMPARE(window->windowTitle(), QString("软件推荐"));
        QSignalSpy captions(window, &QWidget::windowTitleChanged);
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("幻灯片推荐"), 60000);

        // Pages without a title leave the caption; the next titled page takes it over. The title
        // reads arrive in order, so once "第二页" is up the two empty ones were seen first.
        auto* browser = window->findChild<QWebEngineView*>("PageBrowser");
        QVERIFY(browser);
        for (const char* path : {"/untitled", "/empty-title"}) {
            QSignalSpy loaded(browser, &QWebEngineView::loadFinished);
            browser->load(QUrl(server.base() + path));
            QVERIFY(loaded.wait(30000));
        }
        browser->load(QUrl(server.base() + "/second"));
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("第二页"), 30000);
        QStringList seen;
        for (const QList<QVariant>& change : captions)
            seen.append(change.first().toString());
        QCOMPARE(seen, QStringList({"幻灯片推荐", "第二页"}));

        // A second press brings the same window forward.
        QVERIFY(launcher.open(server.base() + "/huandengpian/putong/", &owner));
        QCOMPARE(launcher.window(), window);
        QCOMPARE(server.timesRequested("/huandengpian/putong/"), 1);
    }

    void aClosedWindowIsMadeAnew()
    {
        LocalHttpServer server;
        server.serve("/huandengpian/putong/", page("推荐"));
        QWidget owner;
        WebPageLauncher launcher(QStringLiteral(ORVANTO_WEBPAGE_PLUGIN));
        QVERIFY(launcher.open(server.base() + "/huandengpian/putong/", &owner));
        QPointer<QWidget> first = launcher.window();

        first->close();
        QTRY_VERIFY(!first); // deleted on close

        QVERIFY(launcher.open(server.base() + "/huandengpian/putong/", &owner));
        QVERIFY(launcher.window());
    }

    // The main window's signals as the program connects them, against a local site.
    void signalsReachTheWindowAndTheBanner()
    {
        LocalHttpServer server;
        server.serve("/huandengpian/putong/", page("推荐"));
        server.serve("/soft\\vornexa11\\guanggaokaiguan.txt", "0");
        server.serve("/soft\\vornexa11\\guanggao.gif",
                     QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                                "!\xf9\x04\x01\x00\x00\x00\x00"
                                ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 42));
        FakeDialogs dialogs;
        OnlineServices online(dialogs, RunDirectory(QDir::tempPath().toStdString()),
                              {server.base().toStdString(), "", QStringLiteral(ORVANTO_WEBPAGE_PLUGIN)});
        QTemporaryDir runDirectory;
        RecordStore store;
        MainWindow mainWindow(runDirectory.path().toStdString(), store, dialogs);
        QLabel* bannerPicture = mainWindow.bannerPicture();
        mainWindow.findChild<QTimer*>(QStringLiteral("BannerTimer"))->stop(); // the banner loads once, below
        mainWindow.show();
        online.connectTo(mainWindow);

        emit mainWindow.bannerTimerFired();
        QTRY_VERIFY(!online.bannerLoading());
        QVERIFY(bannerPicture->isVisible());
        QVERIFY(bannerPicture->movie());
        QCOMPARE(server.timesRequested("/tongji/soft/vornexa.html"), 1);

        emit mainWindow.noticePressed();
        emit mainWindow.noticePressed();
        const QList<QWidget*> windows = mainWindow.findChildren<QWidget*>("WebPageWindow");
        QCOMPARE(windows.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(windows.first()->windowTitle(), QString("推荐"), 60000);
        QVERIFY(dialogs.boxes.empty());
    }
};

int main(int argc, char* argv[])
{
    // As in the program, Qt::AA_ShareOpenGLContexts is not set before the application exists.
    QApplication app(argc, argv);
    TestWebPageWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webpagewindow.moc"
