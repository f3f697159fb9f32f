// The gate that holds keys while a scanned sale hands the focus between windows, between two
// real windows on the offscreen platform: what it holds reaches the box it is told of, in
// arrival order, and nothing else; once the box has them, keys go where the focus is again.
#include "ScanKeyGate.h"

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace {

// A window with one edit box, the focus in it.
struct BoxWindow {
    QDialog window;
    QLineEdit* box = new QLineEdit(&window);

    explicit BoxWindow(const char* name)
    {
        window.setObjectName(QLatin1String(name));
        box->setObjectName(QLatin1String(name) + QLatin1String("Box"));
        box->setFocus();
    }
    bool activate()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitFor([this] { return box->hasFocus() && window.isActiveWindow(); });
    }
};

// 'k': a key typed into the window that has the focus; 'm': an input method's commit of "甲"
// to the focused box.
void arrive(QChar what)
{
    QWidget* focus = QApplication::focusWidget();
    if (what == QLatin1Char('m')) {
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("甲"));
        QCoreApplication::postEvent(focus, commit.clone());
        return;
    }
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(focus->window()->windowHandle(),
                                    new QKeyEvent(type, Qt::Key_0 + what.digitValue(), Qt::NoModifier, QString(what)));
}

} // namespace

class TestScanKeyGate : public QObject {
    Q_OBJECT

private slots:
    void heldKeysReachTheBox_data()
    {
        QTest::addColumn<QString>("beforeBox"); // arrive while the old window still has the focus
        QTest::addColumn<bool>("boxFirst");     // the box's window is active before deliverTo
        QTest::addColumn<QString>("afterBox");  // arrive once everything is handed on
        QTest::addColumn<QString>("boxText");

        QTest::newRow("keys") << "12" << false << "" << "12";
        QTest::newRow("input method between keys") << "1m2" << false << "" << "1甲2";
        QTest::newRow("box ready before it is named") << "34" << true << "" << "34";
        QTest::newRow("keys after the hand-over go by the focus") << "5" << false << "6" << "56";
        QTest::newRow("nothing held") << "" << false << "7" << "7";
    }

    void heldKeysReachTheBox()
    {
        QFETCH(QString, beforeBox);
        QFETCH(bool, boxFirst);
        QFETCH(QString, afterBox);
        QFETCH(QString, boxText);
        BoxWindow old("Old");
        BoxWindow next("Next");
        QVERIFY(old.activate());

        ScanKeyGate gate;
        gate.hold();
        QVERIFY(!gate.isOpen());
        for (QChar c : beforeBox)
            arrive(c);
        QCoreApplication::processEvents(); // all of them reach a window before the box has the focus
        if (boxFirst)
            QVERIFY(next.activate());
        gate.deliverTo(next.box);
        if (!boxFirst)
            QVERIFY(next.activate());
        QTRY_VERIFY(gate.isOpen());
        for (QChar c : afterBox)
            arrive(c);
        QTRY_COMPARE(next.box->text(), boxText);
        QCOMPARE(old.box->text(), QString());
    }

    // A window closed by one of the held keys takes no more of them: the rest wait for the
    // next box.
    void theRestWaitsForTheNextBox()
    {
        BoxWindow old("Old");
        BoxWindow first("First");
        BoxWindow second("Second");
        QObject::connect(first.box, &QLineEdit::textChanged, &first.window, [&](const QString& text) {
            if (text == QLatin1String("8"))
                first.window.hide();
        });
        QVERIFY(old.activate());
        ScanKeyGate gate;
        QObject::connect(first.box, &QLineEdit::textChanged, &gate, [&](const QString& text) {
            if (text == QLatin1String("8"))
                gate.hold();
        });
        gate.hold();
        for (QChar c : QStringLiteral("89"))
            arrive(c);
        QCoreApplication::processEvents();
        gate.deliverTo(first.box);
        QVERIFY(first.activate());
        QTRY_COMPARE(first.box->text(), QStringLiteral("8"));
        QVERIFY(!gate.isOpen());
        gate.deliverTo(second.box);
        QVERIFY(second.activate());
        QTRY_VERIFY(gate.isOpen());
        QCOMPARE(second.box->text(), QStringLiteral("9"));
        QCOMPARE(first.box->text(), QStringLiteral("8"));
        QCOMPARE(old.box->text(), QString());
    }
};

QTEST_MAIN(TestScanKeyGate)

#include "tst_scankeygate.moc"
