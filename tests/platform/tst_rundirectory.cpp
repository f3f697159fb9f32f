// The run directory joins file names with exactly one slash, however its path was written.
#include "RunDirectory.h"

#include <QCoreApplication>
#include <QTest>

class TestRunDirectory : public QObject {
    Q_OBJECT

private slots:
    void joins_data();
    void joins();
    void ofProgram();
};

// Each row gives a path as written, the path the run directory should report, and "cp.edb" joined
// onto it: trailing slashes are dropped unless the path is only the root, where the join still
// yields a single slash.
void TestRunDirectory::joins_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");

    QTest::newRow("plain") << "/opt/shop" << "/opt/shop" << "/opt/shop/cp.edb";
    QTest::newRow("trailing slash") << "/opt/shop/" << "/opt/shop" << "/opt/shop/cp.edb";
    QTest::newRow("several slashes") << "/opt/shop///" << "/opt/shop" << "/opt/shop/cp.edb";
    QTest::newRow("root") << "/" << "/" << "/cp.edb";
    QTest::newRow("relative") << "shop" << "shop" << "shop/cp.edb";
}

void TestRunDirectory::joins()
{
    QFETCH(QString, given);
    QFETCH(QString, path);
    QFETCH(QString, file);
    const RunDirectory run(given.toStdString());
    QCOMPARE(QString::fromStdString(run.path()), path);
    QCOMPARE(QString::fromStdString(run.file("cp.edb")), file);
}

void TestRunDirectory::ofProgram()
{
    // The run directory of the program must match Qt's application directory, which is the folder
    // holding this test's executable.
    QCOMPARE(QString::fromStdString(RunDirectory::ofProgram().path()), QCoreApplication::applicationDirPath());
}

QTEST_GUILESS_MAIN(TestRunDirectory)
#include "tst_rundirectory.moc"
