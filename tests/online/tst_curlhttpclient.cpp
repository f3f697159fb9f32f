// The real libcurl client against a server of our own: what it sends, what it hands back,
// that a failure differs from an empty reply, and that a bad server cannot hold it nor
// outlive whoever asked.
#include "CurlHttpClient.h"
#include "LocalHttpServer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// One fetch, waited for with the event loop running.
HttpResult fetch(HttpClient& client, const std::string& address)
{
    // The receiver must outlive the wait, because destroying a receiver drops its fetch without an
    // answer, as aFetchEndsWithWhoeverWaitsForIt shows.
    QObject receiver;
    // The optional tells "no answer yet" apart from an answer with an empty body.
    std::optional<HttpResult> result;
    client.get(address, &receiver, [&](const HttpResult& r) { result = r; });
    // qWaitFor keeps the event loop running for up to 20 seconds. A missing answer ends the whole
    // run, so it can never slip through as an empty body that happens to match.
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000))
        qFatal("no answer for %s", address.c_str());
    return *result;
}

// Only the body is kept, so a failure and an empty reply look alike here; the tests that need to
// tell them apart call fetch() instead.
std::string bodyOf(HttpClient& client, const std::string& address)
{
    return fetch(client, address).body;
}

} // namespace

class TestCurlHttpClient : public QObject {
    Q_OBJECT

private:
    // Two-second limits keep the failing cases short. The default cap, 1 << 20, is 1048576 bytes.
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

        QCOMPARE(bodyOf(client, server.base().toStdString() + "/soft/lianwang.txt"), std::string("123"));

        // The server keeps one request head per request, so exactly one head proves the client
        // made a single attempt.
        const QList<QByteArray> heads = server.requestHeads();
        QCOMPARE(heads.size(), 1);
        const QList<QByteArray> lines = heads.first().split('\n');
        // The request line is compared after trimming, which drops the "\r" left by splitting on
        // "\n".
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
        // The length is given explicitly; without it the literal would stop at the first zero byte
        // and only "GIF89a" would be sent.
        QTest::newRow("zero bytes and high bytes kept") << QByteArray("GIF89a\0\1\xff\xfe", 10) << 200;
        QTest::newRow("empty body") << QByteArray() << 200;
    }

    void returnsBodiesWhateverTheStatus()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        LocalHttpServer server;
        server.serve("/page", LocalHttpServer::Reply{body, status});

        CurlHttpClient client(quick());
        const std::string got = bodyOf(client, server.base().toStdString() + "/page");
        // The body comes back byte for byte whatever the status, including an empty one.
        QCOMPARE(QByteArray::fromStdString(got), body);
    }

    void sendsBackslashesAsTheyAre()
    {
        LocalHttpServer server;
        server.serve("/soft\\vornexa11\\guanggaokaiguan.txt", "0");
        CurlHttpClient client(quick());

        QCOMPARE(bodyOf(client, server.base().toStdString() + "/soft\\vornexa11\\guanggaokaiguan.txt"), std::string("0"));
        // The server saw the path exactly as written, so the client neither turned the backslashes
        // into slashes nor escaped them.
        QCOMPARE(server.requestedPaths(), QList<QByteArray>{"/soft\\vornexa11\\guanggaokaiguan.txt"});
    }

    void failuresAreEmpty()
    {
        CurlHttpClient client(quick());
        // An address where nothing listens and a string that is not an address both give an empty
        // body rather than throwing.
        QCOMPARE(bodyOf(client, LocalHttpServer::unreachableBase().toStdString() + "/soft/lianwang.txt"), std::string());
        QCOMPARE(bodyOf(client, "not an address"), std::string());
    }

    void speaksOnlyHttp()
    {
        CurlHttpClient client(quick());
        // A file address yields an empty body even though the file exists, so only HTTP addresses
        // are fetched.
        QCOMPARE(bodyOf(client, "file:///etc/hostname"), std::string());
    }

    void aSilentServerCostsOnlyTheTimeout()
    {
        LocalHttpServer server;
        server.serve("/silent", LocalHttpServer::Reply{{}, 200, {}, true});
        // The silent reply must end within the 5000 ms checked below; the second limit here is 700
        // ms, so the failure is expected well inside that bound.
        CurlHttpClient client({2s, 700ms, 0, 0s, 1 << 20});

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(bodyOf(client, server.base().toStdString() + "/silent"), std::string());
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

    void aBodyOverTheCapIsAFailure()
    {
        LocalHttpServer server;
        server.serve("/big", QByteArray(4096, 'x'));
        // The same 4096 bytes are also sent with the fifth Reply field set, so the cap is tested
        // on this second reply as well as on the plain one.
        server.serve("/big-unannounced", LocalHttpServer::Reply{QByteArray(4096, 'x'), 200, {}, false, true});
        server.serve("/fits", QByteArray(1000, 'x'));
        CurlHttpClient client(quick(1000));

        QCOMPARE(bodyOf(client, server.base().toStdString() + "/big"), std::string());
        QCOMPARE(bodyOf(client, server.base().toStdString() + "/big-unannounced"), std::string());
        // A body of exactly 1000 bytes with a cap of 1000 is delivered, so only a body larger than
        // the cap fails.
        QCOMPARE(bodyOf(client, server.base().toStdString() + "/fits"), std::string(1000, 'x'));
    }

    void resultTellsAFailureFromAnEmptyReply_data()
    {
        QTest::addColumn<QByteArray>("path"); // "-" = a site where nothing listens
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("empty reply") << QByteArray("/empty") << true << 200 << QByteArray();
        QTest::newRow("error page") << QByteArray("/missing") << true << 404 << QByteArray("not found");
        // A 4096-byte body under a 1000-byte cap counts as a failure with status 0, unlike an
        // empty 200 reply.
        QTest::newRow("body over the cap") << QByteArray("/big") << false << 0 << QByteArray();
        QTest::newRow("nothing listens") << QByteArray("-") << false << 0 << QByteArray();
    }

    void resultTellsAFailureFromAnEmptyReply()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, ok);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        LocalHttpServer server;
        server.serve("/empty", QByteArray());
        server.serve("/big", QByteArray(4096, 'x'));
        CurlHttpClient client(quick(1000));
        // The "-" row points at an unreachable base, so the path appended there is never
        // requested.
        const std::string address = path == "-" ? LocalHttpServer::unreachableBase().toStdString() + "/empty"
                                                : server.base().toStdString() + path.toStdString();

        const HttpResult result = fetch(client, address);

        QCOMPARE(result.ok, ok);
        QCOMPARE(result.status, long(status));
        QCOMPARE(QByteArray::fromStdString(result.body), body);
        // The error text is empty exactly when ok is true.
        QCOMPARE(result.error.empty(), ok);
    }

    // Whoever asked goes away, or the client itself does: the connection is dropped at once
    // and no answer is ever delivered.
    void aFetchEndsWithWhoeverWaitsForIt_data()
    {
        QTest::addColumn<bool>("clientGoes");
        QTest::newRow("receiver destroyed") << false;
        QTest::newRow("client destroyed") << true;
    }

    void aFetchEndsWithWhoeverWaitsForIt()
    {
        QFETCH(bool, clientGoes);
        LocalHttpServer server;
        server.serve("/silent", LocalHttpServer::Reply{{}, 200, {}, true});
        server.serve("/page", QByteArray("page"));
        // With 60-second limits, only destroying the client or the receiver can end the silent
        // fetch within the QTRY timeout.
        auto client = std::make_unique<CurlHttpClient>(CurlHttpClient::Limits{60s, 60s, 0, 0s, 1 << 20});
        auto receiver = std::make_unique<QObject>();
        int answers = 0;
        client->get(server.base().toStdString() + "/silent", receiver.get(), [&](const HttpResult&) { ++answers; });
        // The destruction waits until the server holds the connection; otherwise it could end the
        // fetch before the request is ever sent.
        QTRY_COMPARE(server.openConnections(), 1);

        if (clientGoes)
            client.reset();
        else
            receiver.reset();

        QTRY_COMPARE(server.openConnections(), 0);
        QTest::qWait(200); // time for a wrongly delivered answer to arrive
        QCOMPARE(answers, 0);
        if (client) // the client goes on serving others
            QCOMPARE(bodyOf(*client, server.base().toStdString() + "/page"), std::string("page"));
    }

    void shippedLimitsAreBounded()
    {
        // Both shipped sets of limits must have positive timeouts and a byte cap, so no fetch can
        // wait or grow without end.
        for (const CurlHttpClient::Limits& limits : {CurlHttpClient::pageLimits(), CurlHttpClient::downloadLimits()}) {
            QVERIFY(limits.connectTimeout > 0ms);
            QVERIFY(limits.totalTimeout > 0ms);
            QVERIFY(limits.maxBytes > 0);
        }
        // Only the download limits also need a low-speed floor.
        QVERIFY(CurlHttpClient::downloadLimits().lowSpeedBytesPerSecond > 0);
    }
};

// No window is built here, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestCurlHttpClient)
#include "tst_curlhttpclient.moc"
