// The real message boxes, save and folder dialogs, answered by a timer as a user would answer them.
#include "Gbk.h"
#include "QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs `answer` on the modal window once it is up.
template <class Modal>
void whenShown(std::function<void(Modal*)> answer)
{
    // A zero-delay timer on qApp runs only once the event loop turns again, which happens inside
    // the blocking dialog call that follows the arming; the lambda keeps its own copy of `answer`.
    QTimer::singleShot(0, qApp, [answer] {
        // QTRY_VERIFY processes events and polls until the active modal widget is a Modal, so the
        // answer never runs against a half-built or different window.
        QTRY_VERIFY(qobject_cast<Modal*>(QApplication::activeModalWidget()));
        answer(qobject_cast<Modal*>(QApplication::activeModalWidget()));
    });
}

} // namespace

// Each test arms whenShown first, then makes the blocking QtDialogs call, and compares what the
// answer lambda captured once that call has returned.
class TestQtDialogs : public QObject {
    Q_OBJECT

private slots:
    void informWithoutTitle()
    {
        QtDialogs dialogs;
        QString title;
        // Starting from Critical means a box that was never reached fails the NoIcon check instead
        // of passing it by default.
        QMessageBox::Icon icon = QMessageBox::Critical;
        QMessageBox::StandardButtons buttons;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            icon = box->icon();
            buttons = box->standardButtons();
            box->button(QMessageBox::Ok)->click();
        });
        // inform blocks in the box's own loop until the queued answer clicks OK, so title, icon
        // and buttons are filled in by the time it returns.
        dialogs.inform(gbk("当前商品列表没有数据！"));
        // With no title argument the box takes this default caption, and it shows only an OK
        // button and no icon.
        QCOMPARE(title, QStringLiteral("信息："));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void informWithTitleAndIcon()
    {
        QtDialogs dialogs;
        QString title, text;
        // NoIcon as the start value makes the Information check below prove that the icon argument
        // reached the box.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        });
        // The title and icon arguments replace the defaults; the text keeps its trailing CR LF,
        // and the check below compares it unchanged.
        dialogs.inform(gbk("未查找到\r\n"), gbk("搜索提示："), MessageIcon::Information);
        QCOMPARE(title, QStringLiteral("搜索提示："));
        QCOMPARE(text, QStringLiteral("未查找到\r\n"));
        QCOMPARE(icon, QMessageBox::Information);
    }

    void confirm_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("OK") << int(QMessageBox::Ok) << true;
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false;
        // -1 is no button value; it marks the row where the box is closed with Escape instead.
        QTest::newRow("closed") << -1 << false;
    }
    void confirm()
    {
        QFETCH(int, answer);
        QFETCH(bool, confirmed);
        QtDialogs dialogs;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            icon = box->icon();
            buttons = box->standardButtons();
            // Escape shuts the box without a button, and confirm must read that as false, the same
            // as Cancel.
            if (answer == -1)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::StandardButton(answer))->click();
        });
        // Only the OK row yields true; whichever way the box ends, it showed the question icon
        // with both OK and Cancel.
        QCOMPARE(dialogs.confirm(gbk("您确定要删除？"), gbk("删除")), confirmed);
        QCOMPARE(icon, QMessageBox::Question);
        QCOMPARE(buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }

    // The wait cursor gives way to the normal one while a box waits for the user.
    void waitCursorAroundBoxes()
    {
        QtDialogs dialogs;
        // Turning the wait cursor on pushes a WaitCursor override that the checks below read back.
        dialogs.setWaitCursor(true);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        Qt::CursorShape shapeDuringBox = Qt::WaitCursor;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            // While the box waits for the user, the override on top is the arrow; after inform
            // returns, the wait cursor is back.
            shapeDuringBox = QGuiApplication::overrideCursor()->shape();
            box->button(QMessageBox::Ok)->click();
        });
        dialogs.inform("x");
        QCOMPARE(shapeDuringBox, Qt::ArrowCursor);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        dialogs.setWaitCursor(false);
        // Switching off leaves no override at all, so the arrow shown during the box was taken off
        // again afterwards.
        QVERIFY(!QGuiApplication::overrideCursor());

        // This cursor belongs to other code: setWaitCursor(false) with no wait cursor of its own
        // must leave it, so the test removes it itself.
        QGuiApplication::setOverrideCursor(Qt::BusyCursor); // someone else's
        dialogs.setWaitCursor(false);
        QVERIFY(QGuiApplication::overrideCursor());
        QGuiApplication::restoreOverrideCursor();
    }

    void saveFileName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected");
        QTest::newRow("suffix added") << "报表" << true << "报表.xls";
        // No reply to an overwrite question is queued, so accepting an existing file must return
        // it without asking.
        QTest::newRow("existing file, no question") << "existing.xls" << true << "existing.xls";
        // On cancel saveFileName hands back the proposed path, not an empty string, as the
        // comparison below shows.
        QTest::newRow("cancel") << "ignored" << false << "";
    }
    void saveFileName()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QFile existing(dir.filePath(QStringLiteral("existing.xls")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        const std::string initial = dir.filePath(QStringLiteral("Orvanto商品报表.xls")).toStdString();

        QtDialogs dialogs;
        QStringList filters;
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            filters = dialog->nameFilters();
            if (!accept) {
                dialog->reject();
                return;
            }
            // The name field is looked up by object name in Qt's widget-based file dialog; Return
            // accepts what was typed there.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        // The typed name "报表" has no suffix, so the "xls" argument is appended, giving 报表.xls in
        // the temporary folder.
        const std::string chosen = dialogs.saveFileName(initial, gbk("EXCEL表格文件（*.xls）"), "xls");
        QCOMPARE(QString::fromStdString(chosen), expected.isEmpty() ? QString::fromStdString(initial) : dir.filePath(expected));
        QCOMPARE(filters, QStringList{QStringLiteral("EXCEL表格文件（*.xls） (*.xls)")});
    }

    // Unlike saveFileName, taking the proposed path as it stands is told apart from a cancel.
    void chooseSavePath_data()
    {
        QTest::addColumn<QString>("typed"); // empty: the proposed name left as it is
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected");
        // Leaving the field alone accepts the proposed 备份.tar.gz, which must come back as a choice
        // and not be mistaken for a cancel.
        QTest::newRow("proposed path taken") << "" << true << "备份.tar.gz";
        QTest::newRow("suffix added") << "店里" << true << "店里.tar.gz";
        QTest::newRow("cancel") << "ignored" << false << "";
    }
    void chooseSavePath()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QtDialogs dialogs;
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            if (!accept) {
                dialog->reject();
                return;
            }
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!typed.isEmpty())
                name->setText(typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        const std::string chosen = dialogs.chooseSavePath(dir.filePath(QStringLiteral("备份.tar.gz")).toStdString(),
                                                          gbk("备份文件 (*.tar.gz)"), "tar.gz");
        // Here a cancel yields an empty string.
        QCOMPARE(QString::fromStdString(chosen), expected.isEmpty() ? QString() : dir.filePath(expected));
    }

    void chooseOpenPath_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancel") << false;
    }
    void chooseOpenPath()
    {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.tar.gz"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QtDialogs dialogs;
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            if (!accept) {
                dialog->reject();
                return;
            }
            // The file is selected directly instead of typed, then accepted through QDialog's
            // public virtual accept, which still runs the file dialog's own accept.
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        const std::string chosen = dialogs.chooseOpenPath(dir.path().toStdString(), gbk("备份文件 (*.tar.gz)"));
        // Accepting returns the full path of the file created above; cancelling returns an empty
        // string.
        QCOMPARE(QString::fromStdString(chosen), accept ? path : QString());
    }

    void chooseFolder_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected"); // below the temporary folder; empty: nothing chosen
        QTest::newRow("a folder") << true << "导出";
        QTest::newRow("cancel") << false << "";
    }
    void chooseFolder()
    {
        QFETCH(bool, accept);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The folder must exist before the dialog opens so that typing its name selects it.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("导出")));

        QtDialogs dialogs;
        QString title;
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            if (!accept) {
                dialog->reject();
                return;
            }
            // chooseFolder is called with only a title, so the answer moves the dialog to the
            // temporary folder before typing the name.
            dialog->setDirectory(dir.path());
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(expected);
            QTest::keyClick(name, Qt::Key_Return);
        });
        const std::string chosen = dialogs.chooseFolder(gbk("选择文件夹"));
        QCOMPARE(QString::fromStdString(chosen), expected.isEmpty() ? QString() : dir.filePath(expected));
        // The title argument becomes the dialog's window title, in both the accepted and the
        // cancelled row.
        QCOMPARE(title, QStringLiteral("选择文件夹"));
    }
};

// QTEST_MAIN, with the widgets module linked, creates the QApplication that the message boxes and
// file dialogs need.
QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
