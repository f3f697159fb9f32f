// Exposes each control's object name (SalesOutboundButton, NameBox, ...) to accessibility tools
// as its accessible description, for every widget of the program, so screen readers and test
// drivers can find a control by the name it has in the code. The accessible name stays the
// visible text or caption; an explicit description set by a window is kept.
#pragma once

#include <QObject>

class ControlNames : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Watches every widget of the application from now on.
    void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
