// The window icon holds every PNG the install ships, each at its own size and with its own
// pixels, and windows created after start-up carry it.
#include "AppIcon.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

class TestAppIcon : public QObject {
    Q_OBJECT

private slots:
    void shippedSizes_data();
    void shippedSizes();
    void windowsCarryIt();
};

void TestAppIcon::shippedSizes_data()
{
    QTest::addColumn<QString>("file");
    const QDir icons(QStringLiteral(ORVANTO_ICON_DIR));
    const QStringList files = icons.entryList({QStringLiteral("orvanto-*.png")}, QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString& name : files)
        QTest::newRow(qPrintable(name)) << icons.filePath(name);
}

void TestAppIcon::shippedSizes()
{
    QFETCH(QString, file);
    const QImage shipped(file);
    QVERIFY(!shipped.isNull());
    const QIcon icon = appIcon();
    QVERIFY(icon.availableSizes().contains(shipped.size()));
    // Asked for exactly that size, the icon gives that picture, not another one scaled.
    const QImage drawn = icon.pixmap(shipped.size(), 1.0).toImage();
    QCOMPARE(drawn.size(), shipped.size());
    QCOMPARE(drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied),
             shipped.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestAppIcon::windowsCarryIt()
{
    const QStringList files =
        QDir(QStringLiteral(ORVANTO_ICON_DIR)).entryList({QStringLiteral("orvanto-*.png")}, QDir::Files);
    QList<QSize> expected;
    for (const QString& name : files)
        expected << QImage(QDir(QStringLiteral(ORVANTO_ICON_DIR)).filePath(name)).size();
    std::sort(expected.begin(), expected.end(), [](QSize a, QSize b) { return a.width() < b.width(); });

    installAppIcon();
    QWidget window;
    QList<QSize> sizes = window.windowIcon().availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QCOMPARE(sizes, expected);
}

QTEST_MAIN(TestAppIcon)
#include "tst_appicon.moc"
