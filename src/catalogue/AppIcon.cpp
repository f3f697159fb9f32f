// The icon sizes come from the resource itself, so a size added to dist/icons needs no code.
#include "AppIcon.h"

#include <QApplication>
#include <QDir>

QIcon appIcon()
{
    QIcon icon;
    const QDir icons(QStringLiteral(":/orvanto/icons"));
    for (const QString& name : icons.entryList({QStringLiteral("orvanto-*.png")}, QDir::Files))
        icon.addFile(icons.filePath(name));
    return icon;
}

void installAppIcon()
{
    QApplication::setWindowIcon(appIcon());
}
