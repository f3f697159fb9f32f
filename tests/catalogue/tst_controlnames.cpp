// Accessibility tools must see each control's code name, without losing the visible name.
#include "ControlNames.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// Each slot makes its own ControlNames and installs it before building the widgets it checks.
class TestControlNames : public QObject {
    Q_OBJECT

private slots:
    // Five controls, one case each: an object name with visible text only, an object name with its
    // own accessible name, an object name with a description already set, no object name, and an
    // object name beginning with "qt_". Only the first two are expected to gain their object name
    // as description.
    void describesNamedControlsOnly()
    {
        ControlNames names;
        // Installed before any widget exists, so the controls below are built and shown with it
        // already in place.
        names.install();

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("销售出库"));
        button->setObjectName(QStringLiteral("SalesOutboundButton"));
        auto* box = new QLineEdit;
        box->setObjectName(QStringLiteral("NameBox"));
        box->setAccessibleName(QStringLiteral("商品名称"));
        auto* described = new QLineEdit;
        described->setObjectName(QStringLiteral("StockBox"));
        described->setAccessibleDescription(QStringLiteral("商品数量"));
        auto* unnamed = new QPushButton(QStringLiteral("x"));
        auto* inner = new QPushButton(QStringLiteral("y"));
        inner->setObjectName(QStringLiteral("qt_inner_part"));
        for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(box), static_cast<QWidget*>(described),
                           static_cast<QWidget*>(unnamed), static_cast<QWidget*>(inner)})
            layout->addWidget(w);
        window.show();
        // The descriptions are read only once the window is exposed, after showing has taken
        // place.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
        // The object name goes into the description, so the Name text still reports the button's
        // visible caption.
        QCOMPARE(a->text(QAccessible::Description), QStringLiteral("SalesOutboundButton"));
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("销售出库"));
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description), QStringLiteral("NameBox"));
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), QStringLiteral("商品名称"));
        // A description set by the code stays; it is not replaced with the object name.
        QCOMPARE(described->accessibleDescription(), QStringLiteral("商品数量"));
        QVERIFY(unnamed->accessibleDescription().isEmpty());
        // Neither a control without an object name nor one named with the "qt_" prefix is given a
        // description.
        QVERIFY(inner->accessibleDescription().isEmpty());
    }

    // A top-level window created and shown after install() is described too, not just windows that
    // existed when it was installed.
    void describesWindowsOpenedLater()
    {
        ControlNames names;
        names.install();
        QWidget later;
        later.setObjectName(QStringLiteral("SalesOutboundWindow"));
        later.show();
        QVERIFY(QTest::qWaitForWindowExposed(&later));
        QCOMPARE(later.accessibleDescription(), QStringLiteral("SalesOutboundWindow"));
    }
};

QTEST_MAIN(TestControlNames)
#include "tst_controlnames.moc"
