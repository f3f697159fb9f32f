// Describes widgets by their object names as they are polished, i.e. before they first show.
#include "ControlNames.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

void ControlNames::install()
{
    qApp->installEventFilter(this);
}

bool ControlNames::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const QString name = widget->objectName();
        // Qt names its own inner parts "qt_..."; they are not controls of ours.
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && widget->accessibleDescription().isEmpty())
            widget->setAccessibleDescription(name);
    }
    return QObject::eventFilter(watched, event);
}
