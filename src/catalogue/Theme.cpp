// One palette for all windows, set before the first window is created.
#include "Theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

void applyTheme()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(240, 244, 248));
    palette.setColor(QPalette::Button, QColor(236, 241, 246));
    palette.setColor(QPalette::Highlight, QColor(51, 122, 183));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor(33, 37, 41));
    palette.setColor(QPalette::WindowText, QColor(33, 37, 41));
    palette.setColor(QPalette::ButtonText, QColor(33, 37, 41));
    // The colours above went to every colour group; a disabled button must still look disabled.
    const QColor disabledText(150, 156, 163);
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    QApplication::setPalette(palette);
}
