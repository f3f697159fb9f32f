// The box keeps a normal cursor even when a wait cursor hangs over the program.
#include "SelectableMessage.h"

#include "Gbk.h"

#include <QApplication>
#include <QMessageBox>

void showSelectableMessage(const std::string& text)
{
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    QMessageBox box(QMessageBox::Information, QStringLiteral("信息："),
                    toQString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("SelectableMessageBox"));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    QGuiApplication::restoreOverrideCursor();
}
