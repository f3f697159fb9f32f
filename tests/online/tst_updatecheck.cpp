// The update check against a local copy of the maker's files: how probe and notice bodies
// set the window's state, that only a signed, non-empty installer is ever written and run, and
// that a silent site neither freezes the window nor outlives it.
#include "CurlHttpClient.h"
#include "FakeDialogs.h"
#include "Gbk.h"
#include "LocalHttpServer.h"
#include "RecordingShell.h"
#include "TellingShell.h"
#include "UpdateCheck.h"
#include "UpdateWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <sodium.h>

using namespace std::chrono_literals;

namespace {

// These are the paths the check requests from the site; kSignature is always the installer path
// with ".sig" appended.
const QByteArray kProbe = "/soft/lianwang.txt";
const QByteArray kNotice = "/soft/vornexa11/1.1.txt";
const QByteArray kInstaller = "/soft/vornexa10/1.1-1.2.exe";
const QByteArray kSignature = kInstaller + ".sig";

// check.text() holds text in the encoding that gbk() produces, so the expected texts go through
// gbk() or the result goes through toQString() before comparing.
const char* const kOpeningText = "\r\n 升级新版本可以给您带来更好的使用体验和更多功能使用：\r\n\r\n 正在连接互联网服务器，检查新版本中，请稍后...";
const char* const kUnreachableText = "\r\n  连接服务器失败，请查件网络连接！";
const char* const kLatestText = "\r\n  当前版本为最新版本，无需更新；感谢您的关注！";

// Each KeyPair holds a fresh libsodium Ed25519 key pair, so signatures made by key_ and by
// otherKey_ never verify against each other's public key.
struct KeyPair {
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, 0);

    KeyPair()
    {
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    // Makes a detached signature, crypto_sign_BYTES (64) long, over exactly the given bytes.
    QByteArray sign(const QByteArray& data) const
    {
        QByteArray signature(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(data.constData()),
                             static_cast<unsigned long long>(data.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature;
    }
    // The public key is handed to the check in Base64, the form the settings take.
    std::string publicBase64() const { return publicKey.toBase64().toStdString(); }
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // "<missing>" stands in for a file that cannot be read, so it can never equal an expected
    // body, not even an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One opening of the update window: a site of its own, a run directory, fakes for the rest.
struct Fixture {
    LocalHttpServer server;
    QTemporaryDir runDirectory;
    // The one client serves both roles the check takes. Its short limits keep the unreachable
    // cases quick.
    CurlHttpClient http{{2s, 3s, 0, 0s, 1 << 20}};
    RecordingShell shell;
    FakeDialogs dialogs;
    // site is set from server after server is built, because server is declared first. Tests may
    // replace it before calling check().
    std::string site = server.base().toStdString();
    std::string publicKey;

    explicit Fixture(std::string key) : publicKey(std::move(key)) {}

    // The settings are read each time check() is called, so any change to site must come before
    // that call.
    UpdateCheck::Settings settings() const { return {site, runDirectory.path().toStdString(), publicKey}; }
    UpdateCheck check() { return UpdateCheck(http, http, shell, dialogs, settings()); }
    QString installerPath() const { return runDirectory.filePath(QStringLiteral("erp(1).exe")); }
};

// Lets the event loop run until every fetch of the check has come back.
bool settled(const UpdateCheck& check)
{
    // busy() turns false only once every fetch of the check has come back; the wait gives up after
    // 20 seconds.
    return QTest::qWaitFor([&] { return !check.busy(); }, 20000);
}

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT

    KeyPair key_;
    // A second key pair, used only to sign with the wrong key.
    KeyPair otherKey_;

private slots:
    // sodium_init() returns 0 or 1 on success and -1 on failure; the key pairs need it.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    void opensWaitingForTheCheck()
    {
        Fixture f(key_.publicBase64());
        UpdateCheck check = f.check();
        QCOMPARE(check.text(), gbk(kOpeningText));
        QCOMPARE(check.actionCaption(), gbk("下载更新"));
        QVERIFY(check.actionEnabled());
        QVERIFY(check.manualDownloadVisible());
        // Before any check, progress is 0 and the action button is enabled.
        QCOMPARE(check.progress(), 0);
    }

    void checkOutcome_data()
    {
        QTest::addColumn<QByteArray>("probe");
        QTest::addColumn<QByteArray>("notice");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("manualVisible");
        QTest::addColumn<QString>("text");

        const QString unreachable = QString::fromUtf8(kUnreachableText);
        QTest::newRow("no update") << QByteArray("123") << QByteArray("0") << true
                                   << "暂无更新" << false << false << QString::fromUtf8(kLatestText);
        // Only a notice that is exactly "0" means no update. "0\n" differs by one byte, so it is
        // shown as an update notice.
        QTest::newRow("notice 0 with a line end is an update") << QByteArray("123") << QByteArray("0\n") << true
                                   << "开始更新" << true << true << "0\n";
        QTest::newRow("Chinese notice") << QByteArray("123") << QByteArray("发现新版本 V1.2：\r\n修复了打印问题") << true
                                   << "开始更新" << true << true << "发现新版本 V1.2：\r\n修复了打印问题";
        QTest::newRow("empty notice is an update") << QByteArray("123") << QByteArray() << true
                                   << "开始更新" << true << true << "";
        // A notice that is not valid UTF-8 is shown as an empty text, yet it still counts as an
        // update.
        QTest::newRow("notice that is not UTF-8") << QByteArray("123") << QByteArray("\xff\xfe\x30") << true
                                   << "开始更新" << true << true << "";
        QTest::newRow("notice ends at a zero byte") << QByteArray("123") << QByteArray("V1.2\0junk", 9) << true
                                   << "开始更新" << true << true << "V1.2";
        // The probe must be exactly "123": a trailing line end or a byte-order mark makes the
        // check fail just like an unreachable site.
        QTest::newRow("probe with a line end") << QByteArray("123\n") << QByteArray("0") << true
                                   << "重试" << true << true << unreachable;
        QTest::newRow("probe with a byte-order mark") << QByteArray("\xEF\xBB\xBF" "123") << QByteArray("0") << true
                                   << "重试" << true << true << unreachable;
        QTest::newRow("probe is an error page") << QByteArray() << QByteArray("0") << true
                                   << "重试" << true << true << unreachable;
        QTest::newRow("site unreachable") << QByteArray("123") << QByteArray("0") << false
                                   << "重试" << true << true << unreachable;
    }

    void checkOutcome()
    {
        QFETCH(QByteArray, probe);
        QFETCH(QByteArray, notice);
        QFETCH(bool, reachable);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(bool, manualVisible);
        QFETCH(QString, text);

        Fixture f(key_.publicBase64());
        // An empty probe row leaves the path unserved, so the server answers with an error page.
        if (!probe.isEmpty())
            f.server.serve(kProbe, probe);
        f.server.serve(kNotice, notice);
        // The site is replaced before check() so the new settings take the unreachable base.
        if (!reachable)
            f.site = LocalHttpServer::unreachableBase().toStdString();
        UpdateCheck check = f.check();

        check.runUpdateCheck();

        QVERIFY(settled(check));

        QCOMPARE(toQString(check.actionCaption()), caption);
        QCOMPARE(check.actionEnabled(), enabled);
        QCOMPARE(check.manualDownloadVisible(), manualVisible);
        QCOMPARE(toQString(check.text()), text);
        // Progress reaches 100 whatever the outcome, failures included.
        QCOMPARE(check.progress(), 100);
        // The notice is requested only when the probe succeeded; rows that expect the retry
        // caption never reach it.
        QCOMPARE(f.server.timesRequested(kNotice), caption == "重试" ? 0 : 1);
        // Every wait cursor the check raised has been lowered again, so the depth is back to 0.
        QCOMPARE(f.dialogs.waitCursorDepth, 0);
        QVERIFY(f.dialogs.boxes.empty());
        QVERIFY(f.shell.files.empty() && f.shell.addresses.empty());
    }

    void showsTheCheckingStateWhileFetching()
    {
        Fixture f(key_.publicBase64());
        f.server.serve(kProbe, "123");
        f.server.serve(kNotice, "0");
        UpdateCheck check = f.check();
        std::vector<std::pair<std::string, bool>> states;
        // changed() is called on every state change. The first state recorded is the checking
        // caption with the button disabled.
        check.changed = [&] { states.emplace_back(check.actionCaption(), check.actionEnabled()); };

        check.runUpdateCheck();

        QVERIFY(settled(check));

        QVERIFY(!states.empty());
        QCOMPARE(states.front().first, gbk("请稍后..."));
        QCOMPARE(states.front().second, false);
    }

    void retryRunsTheWholeCheckAgain()
    {
        Fixture f(key_.publicBase64());
        f.server.serve(kProbe, "123\n");
        f.server.serve(kNotice, "新版本");
        UpdateCheck check = f.check();
        check.runUpdateCheck();
        QVERIFY(settled(check));
        QCOMPARE(check.actionCaption(), gbk("重试"));

        // The probe is served correctly again before clicking, so only a full rerun that repeats
        // the probe can reach the update state.
        f.server.serve(kProbe, "123");
        check.actionClicked();
        QVERIFY(settled(check));

        // Two probe requests show that the click reran the probe, not just the notice fetch.
        QCOMPARE(f.server.timesRequested(kProbe), 2);
        QCOMPARE(check.actionCaption(), gbk("开始更新"));
        QCOMPARE(check.text(), gbk("新版本"));
        QVERIFY(f.shell.files.empty());
    }

    void aFailedProbeKeepsTheManualLinkAsItWas()
    {
        Fixture f(key_.publicBase64());
        f.server.serve(kProbe, "123");
        f.server.serve(kNotice, "0");
        UpdateCheck check = f.check();
        check.runUpdateCheck();
        QVERIFY(settled(check));
        QVERIFY(!check.manualDownloadVisible());

        f.server.serve(kProbe, "<html>busy</html>");
        check.actionClicked(); // "暂无更新" checks again when asked
        QVERIFY(settled(check));

        QCOMPARE(check.actionCaption(), gbk("重试"));
        // The failed probe leaves the manual link hidden, as the earlier no-update result had it.
        QVERIFY(!check.manualDownloadVisible());
    }

    void manualDownloadOpensThePageInTheBrowser()
    {
        Fixture f(key_.publicBase64());
        UpdateCheck check = f.check();
        check.manualDownloadReleased();
        // The manual download opens the site base followed by a fixed page path, through the
        // shell.
        QCOMPARE(f.shell.addresses, std::vector<std::string>{f.site + "/html/soft/mianfeivornexa.html"});
    }

    void signedInstallerIsWrittenAndStartedOnce()
    {
        Fixture f(key_.publicBase64());
        // The length 19 is given explicitly so the zero byte stays in the installer.
        const QByteArray installer("MZ\x90\0installer bytes", 19);
        f.server.serve(kProbe, "123");
        f.server.serve(kNotice, "V1.2");
        f.server.serve(kInstaller, installer);
        f.server.serve(kSignature, key_.sign(installer));
        QFile old(f.installerPath());
        // An older file under the installer's name must be replaced by the verified download.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("an older download") > 0);
        old.close();
        UpdateCheck check = f.check();
        std::vector<int> progress;
        check.changed = [&] { progress.push_back(check.progress()); };
        check.runUpdateCheck();
        QVERIFY(settled(check));
        // The values from the check itself are cleared, so only the download's progress is
        // recorded.
        progress.clear();

        check.actionClicked();

        QVERIFY(settled(check));

        QCOMPARE(readAll(f.installerPath()), installer);
        QCOMPARE(f.shell.files, std::vector<std::string>{f.installerPath().toStdString()});
        QVERIFY(check.closeRequested());
        // The first progress value reported after the click is 55.
        QCOMPARE(progress.front(), 55);
        // Only the installer's own name is left in the run directory, so no temporary or signature
        // file stays behind.
        QCOMPARE(QDir(f.runDirectory.path()).entryList(QDir::Files), QStringList{"erp(1).exe"});
        QCOMPARE(f.dialogs.waitCursorDepth, 0);
    }

    void refusedInstaller_data()
    {
        QTest::addColumn<QByteArray>("installer");
        QTest::addColumn<QByteArray>("signature"); // "-" = none on the site
        QTest::addColumn<QString>("publicKey");    // "own", or the setting itself
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("reason");

        const QByteArray installer("MZ real installer");
        const QString notVerified = "\r\n  更新文件未通过安全校验，已停止安装。请稍后重试，或点击右下方的链接手动下载。";
        const QString notFetched = "\r\n  下载更新失败，请检查网络连接后重试，或点击右下方的链接手动下载。";
        const QByteArray good = key_.sign(installer);

        QTest::newRow("no signature") << installer << QByteArray("-") << "own" << true << notVerified;
        QTest::newRow("signature of other bytes") << installer << key_.sign("MZ evil") << "own" << true << notVerified;
        QTest::newRow("signed by another key") << installer << otherKey_.sign(installer) << "own" << true << notVerified;
        // good.left(63) is one byte short of the 64 a signature needs.
        QTest::newRow("signature cut short") << installer << good.left(63) << "own" << true << notVerified;
        // The added newline makes the signature 65 bytes long, so it is refused rather than
        // trimmed.
        QTest::newRow("signature with a line end") << installer << good + '\n' << "own" << true << notVerified;
        QTest::newRow("no key configured") << installer << good << "" << true << notVerified;
        QTest::newRow("malformed key") << installer << good << "not a key!" << true << notVerified;
        QTest::newRow("key of the wrong length") << installer << good << "AAAA" << true << notVerified;
        // An empty installer gets the failed-download text even with a valid signature, so
        // emptiness is refused before verification.
        QTest::newRow("empty installer, validly signed") << QByteArray() << key_.sign({}) << "own" << true << notFetched;
        // With no installer served, the error page's body does not match the good signature, so it
        // is refused as unverified.
        QTest::newRow("installer missing: 404 page") << QByteArray("-") << good << "own" << true << notVerified;
        // With the site gone, the fetch failure gets the failed-download text instead.
        QTest::newRow("site gone") << installer << good << "own" << false << notFetched;
    }

    void refusedInstaller()
    {
        QFETCH(QByteArray, installer);
        QFETCH(QByteArray, signature);
        QFETCH(QString, publicKey);
        QFETCH(bool, reachable);
        QFETCH(QString, reason);

        const std::string key = publicKey == "own" ? key_.publicBase64() : publicKey.toStdString();
        Fixture f(key);
        // A "-" row leaves that path unserved.
        if (installer != "-")
            f.server.serve(kInstaller, installer);
        if (signature != "-")
            f.server.serve(kSignature, signature);
        if (!reachable)
            f.site = LocalHttpServer::unreachableBase().toStdString();
        QFile old(f.installerPath());
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("an older download") > 0);
        old.close();
        UpdateCheck check = f.check();

        check.downloadUpdate();

        QVERIFY(settled(check));

        // The older download must survive unchanged, so nothing refused is ever written over it.
        QCOMPARE(readAll(f.installerPath()), QByteArray("an older download"));
        QCOMPARE(QDir(f.runDirectory.path()).entryList(QDir::Files), QStringList{"erp(1).exe"});
        QVERIFY(f.shell.files.empty());
        QVERIFY(f.shell.addresses.empty());
        QVERIFY(!check.closeRequested());
        QCOMPARE(toQString(check.text()), reason);
        // The action stays on the start-update caption and remains enabled, so the download can be
        // tried again.
        QCOMPARE(check.actionCaption(), gbk("开始更新"));
        QVERIFY(check.actionEnabled());
        QVERIFY(check.manualDownloadVisible());
        QVERIFY(f.dialogs.boxes.empty());
        QCOMPARE(f.dialogs.waitCursorDepth, 0);
    }

    void aRefusedDownloadCanBeRetried()
    {
        Fixture f(key_.publicBase64());
        const QByteArray installer("MZ installer");
        f.server.serve(kInstaller, installer);
        UpdateCheck check = f.check();
        check.downloadUpdate();
        QVERIFY(settled(check));
        QVERIFY(f.shell.files.empty());

        // The signature is served only now; the click repeats the download, and this time it
        // verifies and starts.
        f.server.serve(kSignature, key_.sign(installer));
        check.actionClicked();
        QVERIFY(settled(check));

        QCOMPARE(f.shell.files.size(), size_t(1));
        QCOMPARE(readAll(f.installerPath()), installer);
    }

    void anUnwritableRunDirectoryRunsNothing()
    {
        Fixture f(key_.publicBase64());
        const QByteArray installer("MZ installer");
        f.server.serve(kInstaller, installer);
        f.server.serve(kSignature, key_.sign(installer));
        // The run directory named here does not exist, so the verified installer cannot be saved.
        UpdateCheck check(f.http, f.http, f.shell, f.dialogs,
                          {f.site, f.runDirectory.filePath("gone").toStdString(), f.publicKey});

        check.downloadUpdate();

        QVERIFY(settled(check));

        // When the file cannot be written, nothing is started and the window stays open.
        QVERIFY(f.shell.files.empty());
        QVERIFY(!check.closeRequested());
        QCOMPARE(toQString(check.text()),
                 "\r\n  无法保存更新文件，请检查程序所在文件夹的写入权限，或点击右下方的链接手动下载。");
        QVERIFY(check.manualDownloadVisible());
        QVERIFY(check.actionEnabled());
    }

    void windowRunsTheCheckWhenFirstActivated()
    {
        Fixture f(key_.publicBase64());
        f.server.serve(kProbe, "123");
        f.server.serve(kNotice, "0");
        UpdateCheck check = f.check();
        UpdateWindow window(check);
        auto* button = window.findChild<QPushButton*>("UpdateActionButton");
        auto* text = window.findChild<QPlainTextEdit*>("UpdateTextBox");
        auto* label = window.findChild<QLabel*>("ManualDownloadLabel");
        QVERIFY(button && text && label && window.findChild<QProgressBar*>("UpdateProgressBar"));
        QCOMPARE(window.windowTitle(), QString("检查更新："));
        // Before the window is shown, the button has its opening caption and no check has run.
        QCOMPARE(button->text(), QString("下载更新"));

        window.show();
        // Activating the window is what starts the check; showing it alone is not relied on.
        window.activateWindow();
        QTRY_COMPARE(button->text(), QString("暂无更新"));
        QVERIFY(!button->isEnabled());
        QVERIFY(label->isHidden());
        // The text box shows the no-update text with "\n" where the check's own text has "\r\n".
        QCOMPARE(text->toPlainText(), QString("\n  当前版本为最新版本，无需更新；感谢您的关注！"));
        // A single probe request shows the check ran once on activation.
        QCOMPARE(f.server.timesRequested(kProbe), 1);
    }

    void windowClosesOnceTheInstallerStarted()
    {
        Fixture f(key_.publicBase64());
        const QByteArray installer("MZ installer");
        f.server.serve(kProbe, "123");
        f.server.serve(kNotice, "V1.2");
        f.server.serve(kInstaller, installer);
        f.server.serve(kSignature, key_.sign(installer));
        UpdateCheck check = f.check();
        UpdateWindow window(check);
        auto* button = window.findChild<QPushButton*>("UpdateActionButton");
        window.show();
        window.activateWindow();
        QTRY_COMPARE(button->text(), QString("开始更新"));

        QTest::mouseClick(button, Qt::LeftButton);

        QTRY_COMPARE(f.shell.files.size(), size_t(1));
        // Starting the installer hides the window and ends it as accepted.
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }
    // A site that takes the request and never answers: the window keeps painting and taking
    // input in its checking state, and closing it ends the fetch and the wait cursor.
    void aSilentSiteNeitherFreezesNorOutlivesTheWindow()
    {
        Fixture f(key_.publicBase64());
        f.server.serve(kProbe, LocalHttpServer::Reply{{}, 200, {}, true});
        // Its 60-second limits keep the silent probe waiting for the whole test, so only closing
        // the window can end it.
        CurlHttpClient patient{{60s, 60s, 0, 0s, 1 << 20}};
        auto check = std::make_unique<UpdateCheck>(patient, patient, f.shell, f.dialogs,
                                                   f.settings());
        auto window = std::make_unique<UpdateWindow>(*check);
        auto* button = window->findChild<QPushButton*>("UpdateActionButton");
        auto* text = window->findChild<QPlainTextEdit*>("UpdateTextBox");
        window->show();
        window->activateWindow();
        QTRY_COMPARE(f.server.openConnections(), 1);

        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(1);
        // A typed character that lands in the text box, together with the ticking timer, shows the
        // window still handles input while waiting.
        QCoreApplication::postEvent(text, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
        QTRY_VERIFY(ticks > 0 && text->toPlainText().contains('x'));
        QCOMPARE(f.server.openConnections(), 1);
        QCOMPARE(f.server.timesRequested(kProbe), 1);
        QCOMPARE(button->text(), QString("请稍后..."));
        QVERIFY(!button->isEnabled());
        // While the probe waits, exactly one wait cursor is up.
        QCOMPARE(f.dialogs.waitCursorDepth, 1);

        // The window is destroyed before the check because it holds a reference to the check.
        window.reset();
        check.reset();

        QTRY_COMPARE(f.server.openConnections(), 0);
        QCOMPARE(f.dialogs.waitCursorDepth, 0);
        // The notice is never requested, so closing ended the check instead of letting it go on.
        QCOMPARE(f.server.timesRequested(kNotice), 0);
    }

    // A download cut off by closing the window writes and starts nothing.
    void closingDuringTheDownloadRunsNothing()
    {
        Fixture f(key_.publicBase64());
        f.server.serve(kInstaller, LocalHttpServer::Reply{{}, 200, {}, true});
        CurlHttpClient patient{{60s, 60s, 0, 0s, 1 << 20}};
        auto check = std::make_unique<UpdateCheck>(patient, patient, f.shell, f.dialogs,
                                                   f.settings());
        check->downloadUpdate();
        QTRY_COMPARE(f.server.openConnections(), 1);
        // The caption shows the download is running while the server holds the connection.
        QCOMPARE(check->actionCaption(), gbk("下载中..."));

        check.reset();

        QTRY_COMPARE(f.server.openConnections(), 0);
        QVERIFY(f.shell.files.empty());
        // Closing mid-download leaves no installer file at all.
        QVERIFY(!QFile::exists(f.installerPath()));
        QCOMPARE(f.dialogs.waitCursorDepth, 0);
    }

    void anInstallerTheDesktopCannotStartIsNamedToTheUser()
    {
        Fixture f(key_.publicBase64());
        const QByteArray installer("MZ installer");
        f.server.serve(kInstaller, installer);
        f.server.serve(kSignature, key_.sign(installer));
        f.shell.opens = false;
        std::vector<std::string> told;
        // TellingShell wraps the recording shell, which is set to fail, and passes each message to
        // the lambda.
        TellingShell shell(f.shell, [&](const std::string& text) { told.push_back(text); });
        UpdateCheck check(f.http, f.http, shell, f.dialogs, f.settings());

        check.downloadUpdate();
        QVERIFY(settled(check));

        QCOMPARE(readAll(f.installerPath()), installer);
        // The user is told the full installer path after the message prefix, in the check's
        // encoding.
        QCOMPARE(told, std::vector<std::string>{gbk("无法启动更新程序，请手动运行：\r\n") + f.installerPath().toStdString()});
        // Closing is still requested after the desktop failed to start the installer, since the
        // file is saved and the user was told where it is.
        QVERIFY(check.closeRequested());
    }
};

// Widgets are built here, so the full application object is needed.
QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
