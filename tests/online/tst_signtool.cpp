// The publishing side: what orvanto-sign produces is exactly what the program accepts.
#include "UpdateSignature.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Holds the tool's exit code and its standard output, trimmed.
struct Run {
    int exitCode;
    QByteArray out;
};

// A run that does not finish within 30 seconds comes back with exit code -1 and no output.
Run orvantoSign(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(ORVANTO_SIGN_TOOL), arguments);
    if (!process.waitForFinished(30000))
        return {-1, {}};
    // Trimming drops the trailing newline, so the printed key can be compared with and passed on
    // as plain text.
    return {process.exitCode(), process.readAllStandardOutput().trimmed()};
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The result is true only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray read(const QString& path)
{
    QFile file(path);
    // A file that cannot be read comes back empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSignTool : public QObject {
    Q_OBJECT

private slots:
    void signedInstallerVerifiesInTheProgram()
    {
        QTemporaryDir dir;
        const QString secret = dir.filePath("release.key");
        const QString installer = dir.filePath("1.1-1.2.exe");
        // The length 14 is given explicitly so the zero byte and everything after it are written.
        QVERIFY(write(installer, QByteArray("MZ\0\1 installer", 14)));

        const Run keygen = orvantoSign({"keygen", secret});
        QCOMPARE(keygen.exitCode, 0);
        const std::string publicKey = keygen.out.toStdString();
        // Running "public" on the same secret prints the same key that keygen printed.
        QCOMPARE(orvantoSign({"public", secret}).out, keygen.out);
        // The secret key file must not be readable by its group or by others.
        QCOMPARE(QFile(secret).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

        QCOMPARE(orvantoSign({"sign", secret, installer}).exitCode, 0);
        const QByteArray signature = read(installer + ".sig");
        // The signature file holds the raw 64-byte signature with nothing added.
        QCOMPARE(signature.size(), 64);

        QVERIFY(isSignedInstaller(read(installer).toStdString(), signature.toStdString(), publicKey));
        // The same signature fails on other bytes, so it covers the content and not just the key.
        QVERIFY(!isSignedInstaller("MZ tampered", signature.toStdString(), publicKey));
        QCOMPARE(orvantoSign({"verify", keygen.out, installer}).exitCode, 0);
        QVERIFY(write(installer, "MZ tampered"));
        // The tool's own verify command rejects the overwritten installer, just as the program's
        // check does.
        QVERIFY(orvantoSign({"verify", keygen.out, installer}).exitCode != 0);
    }

    void keygenNeverReplacesAKey()
    {
        QTemporaryDir dir;
        const QString secret = dir.filePath("release.key");
        QCOMPARE(orvantoSign({"keygen", secret}).exitCode, 0);
        const QByteArray key = read(secret);

        QVERIFY(orvantoSign({"keygen", secret}).exitCode != 0);
        // A second keygen fails and leaves the existing key file byte for byte as it was.
        QCOMPARE(read(secret), key);
    }

    void refusesAnEmptyInstaller()
    {
        QTemporaryDir dir;
        const QString secret = dir.filePath("release.key");
        QVERIFY(write(dir.filePath("empty.exe"), {}));
        QCOMPARE(orvantoSign({"keygen", secret}).exitCode, 0);

        QVERIFY(orvantoSign({"sign", secret, dir.filePath("empty.exe")}).exitCode != 0);
        // A refused sign leaves no signature file behind.
        QVERIFY(!QFile::exists(dir.filePath("empty.exe.sig")));
    }
};

QTEST_GUILESS_MAIN(TestSignTool)
#include "tst_signtool.moc"
