// What every form's layout keeps true, whatever the exact pixels: each named control lies inside
// its window, no two shown controls cover each other unless one holds the other, and the text of
// each label, button and check box fits the room its control gives it in the font it is drawn in.
// A label takes up only the part its text is drawn in, so a wide label may sit beside a box.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <utility>

namespace layout {

struct Allowances {
    QStringList outside;                        // named controls placed past the window's edge on purpose
    QList<std::pair<QString, QString>> overlap; // pairs drawn over each other on purpose
};

inline QRect inWindow(const QWidget* window, const QWidget* control, const QRect& local)
{
    return local.translated(control->mapTo(window, QPoint(0, 0)));
}

inline QString visibleText(const QString& text)
{
    QString shown = text;
    return shown.remove(QLatin1Char('&'));
}

inline int textFlags(const QLabel* label)
{
    return int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
}

// Where the control draws, in the window's coordinates: a label only where its text lies.
inline QRect drawnArea(const QWidget* window, const QWidget* control)
{
    const auto* label = qobject_cast<const QLabel*>(control);
    if (!label || label->text().isEmpty())
        return inWindow(window, control, control->rect());
    const QRect text = label->fontMetrics().boundingRect(label->contentsRect(), textFlags(label), label->text());
    return inWindow(window, control, text & label->contentsRect());
}

// The room a control gives its text, or an empty rect for a control without text of its own.
inline QRect textRoom(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text().isEmpty() ? QRect() : label->contentsRect();
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    if (!button || button->text().isEmpty())
        return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.rect = button->rect();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (qobject_cast<const QCheckBox*>(button))
        return button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
    if (qobject_cast<const QRadioButton*>(button))
        return button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
    if (qobject_cast<const QPushButton*>(button))
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return button->contentsRect();
}

inline QString textOf(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return visibleText(button->text());
    return {};
}

// Every named control of `window` that is shown when the window is, Qt's own parts left out.
inline QList<QWidget*> namedControls(QWidget& window)
{
    QList<QWidget*> controls;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_"))
            || child->isWindow() || !child->isVisibleTo(&window))
            continue;
        controls << child;
    }
    return controls;
}

// What breaks the rules above, one line per fault; empty when the layout keeps them all.
inline QStringList faults(QWidget& window, const Allowances& allowed = {})
{
    QStringList found;
    window.ensurePolished();
    const QList<QWidget*> controls = namedControls(window);
    for (QWidget* control : controls) {
        control->ensurePolished();
        const QString name = control->objectName();
        const QRect area = inWindow(&window, control, control->rect());
        if (!allowed.outside.contains(name) && !window.rect().contains(area))
            found << QStringLiteral("%1 reaches outside the window").arg(name);

        const QString text = textOf(control);
        const QRect room = textRoom(control);
        if (text.isEmpty())
            continue;
        const QFontMetrics metrics = control->fontMetrics();
        const auto* label = qobject_cast<const QLabel*>(control);
        if (label && label->wordWrap()) {
            // Wrapped text takes the width it is given; only its height can run out.
            const int tall = metrics.boundingRect(room, textFlags(label), text).height();
            if (tall > room.height())
                found << QStringLiteral("%1: wrapped text %2 px high in %3 px").arg(name).arg(tall).arg(room.height());
            continue;
        }
        const QStringList lines = text.split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString& line : lines)
            widest = qMax(widest, metrics.horizontalAdvance(line));
        if (widest > room.width())
            found << QStringLiteral("%1: text %2 px wide in %3 px").arg(name).arg(widest).arg(room.width());
        const int tall = metrics.height() + (int(lines.size()) - 1) * metrics.lineSpacing();
        if (tall > room.height())
            found << QStringLiteral("%1: text %2 px high in %3 px").arg(name).arg(tall).arg(room.height());
    }
    for (int i = 0; i < controls.size(); ++i) {
        for (int j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            if (allowed.overlap.contains({a->objectName(), b->objectName()})
                || allowed.overlap.contains({b->objectName(), a->objectName()}))
                continue;
            if (drawnArea(&window, a).intersects(drawnArea(&window, b)))
                found << QStringLiteral("%1 and %2 overlap").arg(a->objectName(), b->objectName());
        }
    }
    return found;
}

} // namespace layout

// Fails the running test with every fault of `window`'s layout listed.
#define VERIFY_LAYOUT(window, ...)                                                                  \
    do {                                                                                            \
        const QStringList layoutFaults = layout::faults(window, ##__VA_ARGS__);                     \
        QVERIFY2(layoutFaults.isEmpty(), qPrintable(layoutFaults.join(QLatin1String("; "))));      \
    } while (false)
