// The banner against a local copy of the maker's files: the switch decides, the picture stays
// in memory, the fetched link reaches the desktop only when it is a web address, and a banner
// that goes away mid-fetch ends it.
#include "Banner.h"
#include "BannerView.h"
#include "CurlHttpClient.h"
#include "LocalHttpServer.h"
#include "RecordingShell.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The server matches request paths byte for byte, so these must equal exactly what the banner
// requests, backslashes included.
const QByteArray kSwitch = "/soft\\vornexa11\\guanggaokaiguan.txt";
const QByteArray kPicture = "/soft\\vornexa11\\guanggao.gif";
const QByteArray kLink = "/soft\\vornexa11\\guanggao.txt";
const QByteArray kStatistics = "/tongji/soft/vornexa.html";

// A 1 x 1 GIF.
const QByteArray kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                      "!\xf9\x04\x01\x00\x00\x00\x00"
                      ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 42);

// Encodes a solid red picture of the given size as PNG bytes in memory, for the cases where the
// picture must be scaled into the box.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Fixture {
    LocalHttpServer server;
    CurlHttpClient http{{2s, 3s, 0, 0s, 1 << 20}};
    RecordingShell shell;
    // Declared after server and http, so the banner is built after them and destroyed before them,
    // while both are still alive.
    Banner banner{server.base().toStdString(), http, shell};
};

// Asks the site and lets the event loop run until every answer is in; whether it is shown.
bool load(Banner& banner)
{
    banner.loadBanner();
    // qWaitFor runs the event loop, so the banner's replies are handled on this thread. qFatal
    // ends the whole run instead of letting later checks wait on a load that never finished.
    if (!QTest::qWaitFor([&] { return !banner.loading(); }, 20000))
        qFatal("the banner never finished loading");
    return banner.shown();
}

} // namespace

class TestBanner : public QObject {
    Q_OBJECT

private slots:
    void switchDecides_data()
    {
        QTest::addColumn<QByteArray>("switchBody"); // "-" = not on the site
        QTest::addColumn<bool>("shown");

        // Only a body that is exactly "0" shows the banner, or "0" followed by a zero byte, which
        // ends the text there; a line end, a leading space, "1", an empty body or a 404 page all
        // hide it.
        QTest::newRow("0") << QByteArray("0") << true;
        QTest::newRow("0 ending at a zero byte") << QByteArray("0\0x", 3) << true;
        QTest::newRow("0 with a line end") << QByteArray("0\n") << false;
        QTest::newRow("0 with CR LF") << QByteArray("0\r\n") << false;
        QTest::newRow("0 after a space") << QByteArray(" 0") << false;
        QTest::newRow("1") << QByteArray("1") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("missing: 404 page") << QByteArray("-") << false;
    }

    void switchDecides()
    {
        QFETCH(QByteArray, switchBody);
        QFETCH(bool, shown);
        Fixture f;
        if (switchBody != "-")
            f.server.serve(kSwitch, switchBody);
        f.server.serve(kPicture, kGif);
        f.server.serve(kLink, "http://www.example.com/promo");

        QCOMPARE(load(f.banner), shown);

        QCOMPARE(f.banner.shown(), shown);
        // A shown banner requests switch, picture, link and statistics page, in that order; a
        // hidden one stops after the switch.
        const QList<QByteArray> expected = shown ? QList<QByteArray>{kSwitch, kPicture, kLink, kStatistics}
                                                 : QList<QByteArray>{kSwitch};
        QCOMPARE(f.server.requestedPaths(), expected);
        QCOMPARE(QByteArray::fromStdString(f.banner.picture()), shown ? kGif : QByteArray());
        QCOMPARE(f.banner.bannerLink(), std::string(shown ? "http://www.example.com/promo" : ""));
        // Loading must never open anything on the desktop.
        QVERIFY(f.shell.addresses.empty() && f.shell.files.empty());
    }

    void unreachableSiteShowsNothing()
    {
        CurlHttpClient http{{2s, 3s, 0, 0s, 1 << 20}};
        RecordingShell shell;
        // Nothing listens at this address, so the switch request fails and the banner stays
        // hidden; a later release then has no link to open.
        Banner banner(LocalHttpServer::unreachableBase().toStdString(), http, shell);

        QVERIFY(!load(banner));
        QVERIFY(!banner.shown());
        banner.bannerReleased();
        QVERIFY(shell.addresses.empty());
    }

    void missingPictureAndLinkStillShowTheBox()
    {
        Fixture f;
        f.server.serve(kSwitch, "0");

        QVERIFY(load(f.banner));
        // Without a picture or link on the site, the 404 body becomes the link text. It is not a
        // web address, so a release opens nothing, yet the box is shown because the switch said
        // "0".
        QCOMPARE(f.banner.bannerLink(), std::string("not found")); // the 404 page's text
        f.banner.bannerReleased();
        QVERIFY(f.shell.addresses.empty());
    }

    void thePictureIsShownBeforeTheLinkArrives()
    {
        Fixture f;
        f.server.serve(kSwitch, "0");
        f.server.serve(kPicture, kGif);
        f.server.serve(kLink, "http://www.example.com/promo");
        QList<QByteArray> askedBeforePicture;
        // The callback runs once the picture has arrived. At that moment only the switch and the
        // picture may have been requested, and the picture must already be in memory.
        f.banner.loadBanner([&] {
            askedBeforePicture = f.server.requestedPaths();
            QCOMPARE(QByteArray::fromStdString(f.banner.picture()), kGif);
        });
        QTRY_VERIFY(!f.banner.loading());
        QCOMPARE(askedBeforePicture, (QList<QByteArray>{kSwitch, kPicture}));
        // The statistics page is requested exactly once per load.
        QCOMPARE(f.server.timesRequested(kStatistics), 1);
    }

    void aBannerDestroyedMidFetchEndsIt()
    {
        LocalHttpServer server;
        // A silent reply: the server accepts the switch request and never answers, so the fetch
        // stays pending.
        server.serve(kSwitch, LocalHttpServer::Reply{{}, 200, {}, true});
        // Sixty-second limits keep the client from giving up on its own while the test runs.
        CurlHttpClient patient{{60s, 60s, 0, 0s, 1 << 20}};
        RecordingShell shell;
        bool arrived = false;
        auto banner = std::make_unique<Banner>(server.base().toStdString(), patient, shell);
        banner->loadBanner([&] { arrived = true; });
        // Waits until the connection is really open before the banner is destroyed.
        QTRY_COMPARE(server.openConnections(), 1);
        QVERIFY(banner->loading());

        // Destroying the banner mid-fetch must close its connection, must not call the callback,
        // and must not request anything further.
        banner.reset();

        QTRY_COMPARE(server.openConnections(), 0);
        QVERIFY(!arrived);
        QCOMPARE(server.requestedPaths(), QList<QByteArray>{kSwitch});
    }

    void webAddressIn_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("address");

        QTest::newRow("http") << QByteArray("http://www.example.com/a.html") << QByteArray("http://www.example.com/a.html");
        QTest::newRow("https with query") << QByteArray("https://shop.example.com/p?id=3&x=y") << QByteArray("https://shop.example.com/p?id=3&x=y");
        // Whitespace around the address is trimmed, and the scheme matches regardless of case.
        QTest::newRow("white space around") << QByteArray("  http://www.example.com/\r\n") << QByteArray("http://www.example.com/");
        QTest::newRow("upper-case scheme") << QByteArray("HTTP://WWW.EXAMPLE.COM") << QByteArray("HTTP://WWW.EXAMPLE.COM");
        // Only http and https addresses that have a host are accepted; file, javascript, ftp,
        // paths and program names give an empty result.
        QTest::newRow("file address") << QByteArray("file:///etc/passwd") << QByteArray();
        QTest::newRow("absolute path") << QByteArray("/usr/bin/xterm") << QByteArray();
        QTest::newRow("program name") << QByteArray("xterm") << QByteArray();
        QTest::newRow("windows program") << QByteArray("C:\\Windows\\system32\\cmd.exe") << QByteArray();
        QTest::newRow("javascript") << QByteArray("javascript:alert(1)") << QByteArray();
        QTest::newRow("ftp") << QByteArray("ftp://ftp.example.com/x") << QByteArray();
        QTest::newRow("no host") << QByteArray("http://") << QByteArray();
        // An inner space or a second line refuses the whole text instead of cutting it at that
        // point.
        QTest::newRow("space inside") << QByteArray("http://www.example.com/a b") << QByteArray();
        QTest::newRow("second line smuggled") << QByteArray("http://www.example.com/\r\nfile:///etc/passwd") << QByteArray();
        // Non-ASCII bytes are no address either.
        QTest::newRow("GBK text") << QByteArray("\xb9\xe3\xb8\xe6") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void webAddressIn()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, address);
        QCOMPARE(QByteArray::fromStdString(::webAddressIn(text.toStdString())), address);
    }

    void releaseOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<QByteArray>("opened");

        QTest::newRow("web address with line end") << QByteArray("http://www.example.com/promo\r\n") << QByteArray("http://www.example.com/promo");
        QTest::newRow("file address") << QByteArray("file:///etc/passwd") << QByteArray();
        QTest::newRow("program") << QByteArray("/usr/bin/xterm") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void releaseOpensOnlyWebAddresses()
    {
        QFETCH(QByteArray, link);
        QFETCH(QByteArray, opened);
        Fixture f;
        f.server.serve(kSwitch, "0");
        f.server.serve(kLink, link);
        // Before any load there is no link, so a release opens nothing.
        f.banner.bannerReleased(); // nothing loaded yet: nothing to open
        QVERIFY(f.shell.addresses.empty());
        QVERIFY(load(f.banner));

        // A release opens the trimmed address only when it is a web address, and never opens a
        // file.
        f.banner.bannerReleased();

        const std::vector<std::string> expected = opened.isEmpty() ? std::vector<std::string>{}
                                                                   : std::vector<std::string>{opened.toStdString()};
        QCOMPARE(f.shell.addresses, expected);
        QVERIFY(f.shell.files.empty());
    }

    void pictureFitsTheBox_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<bool>("picture");

        QTest::newRow("GIF") << kGif << true << true;
        QTest::newRow("wide PNG") << png(700, 50) << false << true;
        QTest::newRow("tall PNG") << png(100, 200) << false << true;
        QTest::newRow("not a picture") << QByteArray("<html>404</html>") << false << false;
        QTest::newRow("nothing") << QByteArray() << false << false;
    }

    void pictureFitsTheBox()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, animated);
        QFETCH(bool, picture);
        QTemporaryDir temp;
        // TMPDIR points at a fresh directory so that the final check can see whether showing the
        // picture left files behind; the old value is put back right after the call.
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        QWidget window;
        auto* box = new QLabel(&window);
        // A hidden 350 by 50 box; showBannerPicture has to make it visible.
        box->setGeometry(665, 1, 350, 50);
        box->hide();
        window.show();

        showBannerPicture(box, bytes.toStdString());

        qputenv("TMPDIR", oldTemp);
        QVERIFY(box->isVisible());
        // A GIF plays as a movie and sets no pixmap; bytes that are no picture show an empty box.
        QCOMPARE(box->movie() != nullptr, animated);
        if (animated) {
            QVERIFY(box->movie()->isValid());
            QVERIFY(!box->movie()->currentPixmap().isNull());
        }
        QCOMPARE(!box->pixmap().isNull(), picture && !animated);
        if (picture && !animated) {
            QVERIFY(box->pixmap().width() <= 350 && box->pixmap().height() <= 50);
            // Other pictures must fit inside 350 by 50 with one side reaching the box's side: the
            // 700 by 50 PNG must end up 350 wide, the 100 by 200 one 50 high.
            QVERIFY(box->pixmap().width() == 350 || box->pixmap().height() == 50);
        }
        // The temporary directory must be empty again afterwards.
        QCOMPARE(QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
};

QTEST_MAIN(TestBanner)
#include "tst_banner.moc"
