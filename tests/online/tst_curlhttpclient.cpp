// The real libcurl client against a server of our own: what it sends, what it hands back,
// and that a bad server cannot hold it.
#include "CurlHttpClient.h"
#include "LocalHttpServer.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;

class TestCurlHttpClient : public QObject {
    Q_OBJECT

private:
    static CurlHttpClient::Limits quick(std::uint64_t maxBytes = 1 << 20)
    {
        return {2s, 2s, 0, 0s, maxBytes};
    }

private slots:
    void sendsAnOldBrowsersRequest()
    {
        LocalHttpServer server;
        server.serve("/soft/lianwang.txt", "123");
        CurlHttpClient client(quick());

        QCOMPARE(client.get(server.base().toStdString() + "/soft/lianwang.txt"), std::string("123"));

        const QList<QByteArray> heads = server.requestHeads();
        QCOMPARE(heads.size(), 1);
        const QList<QByteArray> lines = heads.first().split('\n');
        QCOMPARE(lines.first().trimmed(), QByteArray("GET /soft/lianwang.txt HTTP/1.0"));
        QVERIFY(heads.first().contains("\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"));
        QVERIFY(heads.first().contains("\r\nAccept: */*"));
    }

    void returnsBodiesWhateverTheStatus_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");

        QTest::newRow("error page") << QByteArray("<html>404</html>") << 404;
        QTest::newRow("server error") << QByteArray("oops") << 500;
        QTest::newRow("zero bytes and high bytes kept") << QByteArray("GIF89a\0\1\xff\xfe", 10) << 200;
        QTest::newRow("empty body") << QByteArray() << 200;
    }

    void returnsBodiesWhateverTheStatus()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        LocalHttpServer server;
        server.serve("/page", LocalHttpServer::Reply{body, status});

        const std::string got = CurlHttpClient(quick()).get(server.base().toStdString() + "/page");
        QCOMPARE(QByteArray::fromStdString(got), body);
    }

    void sendsBackslashesAsTheyAre()
    {
        LocalHttpServer server;
        server.serve("/soft\\vornexa11\\guanggaokaiguan.txt", "0");
        CurlHttpClient client(quick());

        QCOMPARE(client.get(server.base().toStdString() + "/soft\\vornexa11\\guanggaokaiguan.txt"), std::string("0"));
        QCOMPARE(server.requestedPaths(), QList<QByteArray>{"/soft\\vornexa11\\guanggaokaiguan.txt"});
    }

    void failuresAreEmpty()
    {
        CurlHttpClient client(quick());
        QCOMPARE(client.get(LocalHttpServer::unreachableBase().toStdString() + "/soft/lianwang.txt"), std::string());
        QCOMPARE(client.get("not an address"), std::string());
    }

    void speaksOnlyHttp()
    {
        QCOMPARE(CurlHttpClient(quick()).get("file:///etc/hostname"), std::string());
    }

    void aSilentServerCostsOnlyTheTimeout()
    {
        LocalHttpServer server;
        server.serve("/silent", LocalHttpServer::Reply{{}, 200, {}, true});
        CurlHttpClient client({2s, 700ms, 0, 0s, 1 << 20});

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(client.get(server.base().toStdString() + "/silent"), std::string());
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

    void aBodyOverTheCapIsAFailure()
    {
        LocalHttpServer server;
        server.serve("/big", QByteArray(4096, 'x'));
        server.serve("/big-unannounced", LocalHttpServer::Reply{QByteArray(4096, 'x'), 200, {}, false, true});
        server.serve("/fits", QByteArray(1000, 'x'));
        CurlHttpClient client(quick(1000));

        QCOMPARE(client.get(server.base().toStdString() + "/big"), std::string());
        QCOMPARE(client.get(server.base().toStdString() + "/big-unannounced"), std::string());
        QCOMPARE(client.get(server.base().toStdString() + "/fits"), std::string(1000, 'x'));
    }

    void shippedLimitsAreBounded()
    {
        for (const CurlHttpClient::Limits& limits : {CurlHttpClient::pageLimits(), CurlHttpClient::downloadLimits()}) {
            QVERIFY(limits.connectTimeout > 0ms);
            QVERIFY(limits.totalTimeout > 0ms);
            QVERIFY(limits.maxBytes > 0);
        }
        QVERIFY(CurlHttpClient::downloadLimits().lowSpeedBytesPerSecond > 0);
    }
};

QTEST_GUILESS_MAIN(TestCurlHttpClient)
#include "tst_curlhttpclient.moc"
