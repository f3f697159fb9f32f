// The about window and the web links: which page each click hands to the desktop, and that
// only the release (or, on the main window, the press) of the left button counts.
#include "AboutWindow.h"
#include "LayoutChecks.h"
#include "MakerSite.h"
#include "RecordingShell.h"
#include "WebLinks.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
// WebLinks builds its addresses from this site; the RecordingShell only records them, so nothing
// is ever contacted.
const std::string kSite = "http://www.orvanto-test.example";
}

class TestAboutWindow : public QObject {
    Q_OBJECT

private slots:
    void showsItsControls()
    {
        RecordingShell shell;
        WebLinks links(kSite, shell);
        // No check-update handler; the tests that need one pass a lambda instead.
        AboutWindow about(links, nullptr);

        QCOMPARE(about.windowTitle(), QString("关于"));
        // The window has a fixed size; the window title and label texts must match exactly.
        QCOMPARE(about.size(), QSize(413, 401));
        QVERIFY(about.isModal());
        QCOMPARE(about.findChild<QLabel*>("WebSiteLabel")->text(), QString("www.orvanto-test.example"));
        QCOMPARE(about.findChild<QLabel*>("FeedbackLabel")->text(), QString("在线留言发布意见及反馈"));
        auto* button = about.findChild<QPushButton*>("CheckUpdateButton");
        QCOMPARE(button->text(), QString("检查更新 免费升级"));
        QCOMPARE(button->parentWidget(), about.findChild<QGroupBox*>("AboutGroupBox"));
        QCOMPARE(about.findChild<QLabel*>("AboutTextLabel")->text(),
                 QString("    本程序为最精简版的一款迷你型商品货物记录软件，操永久免费无\n\n"
                         "任何功能限制作简单易用，界面简洁是办公、商业、仓库、销售的好帮手。\n\n"
                         "本软件工作室会不断更新软件，达到受益于每一个用户，带来更好的便利。\n\n"
                         "欢迎反馈意见或建议，由任何更改需求和软件定制请与我联系。"));
        const QPixmap logo = about.findChild<QLabel*>("AboutLogoPicture")->pixmap();
        QVERIFY(!logo.isNull());
        // The logo must be loaded and fit within 200 by 50 pixels.
        QVERIFY(logo.width() <= 200 && logo.height() <= 50);
    }

    // With the site the program ships with: the links lie over the introduction's box on
    // purpose, but not over its text.
    void controlsApartAndReadable()
    {
        RecordingShell shell;
        // Uses the site the program really ships with, because the link text and so the layout
        // depend on it; the test checks that the controls do not overlap.
        WebLinks links(defaultMakerSite(), shell);
        AboutWindow about(links, nullptr);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        VERIFY_LAYOUT(about);
    }

    void aLinkOpensItsPageOnceOnRelease_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("address");

        QTest::newRow("web site") << "WebSiteLabel" << QString::fromStdString(kSite);
        // The feedback link is the site address followed by a fixed path.
        QTest::newRow("feedback") << "FeedbackLabel" << QString::fromStdString(kSite + "/url/jingjianbanbangzhu.html");
    }

    void aLinkOpensItsPageOnceOnRelease()
    {
        QFETCH(QString, label);
        QFETCH(QString, address);
        RecordingShell shell;
        WebLinks links(kSite, shell);
        AboutWindow about(links, nullptr);
        about.show();
        auto* link = about.findChild<QLabel*>(label);

        // A press on its own must open nothing; the page opens only on release.
        QTest::mousePress(link, Qt::LeftButton);
        QVERIFY(shell.addresses.empty());
        QTest::mouseRelease(link, Qt::LeftButton);
        // A right-button click afterwards must add nothing, so exactly one address is recorded.
        QTest::mouseClick(link, Qt::RightButton);

        QCOMPARE(shell.addresses, std::vector<std::string>{address.toStdString()});
    }

    void checkUpdateOpensAboveTheAboutWindow()
    {
        RecordingShell shell;
        WebLinks links(kSite, shell);
        QList<QWidget*> parents;
        // The callback records the parent it is given: the about window must pass itself and stay
        // visible afterwards.
        AboutWindow about(links, [&](QWidget* parent) { parents.append(parent); });
        about.show();

        QTest::mouseClick(about.findChild<QPushButton*>("CheckUpdateButton"), Qt::LeftButton);

        QCOMPARE(parents, QList<QWidget*>{&about});
        QVERIFY(about.isVisible());
    }

    void mainWindowLinks()
    {
        RecordingShell shell;
        WebLinks links(kSite, shell);
        // The status bar link is opened at once, as the site address plus a query string.
        links.openStatusBarLink();
        QCOMPARE(shell.addresses, std::vector<std::string>{kSite + "/?VNXLTE1.0"});
        QCOMPARE(links.webPageAddress(), kSite + "/huandengpian/putong/");
    }
};

QTEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
