// Alternating row backgrounds for a list, by row position: even rows the first colour,
// odd rows the second, every cell in the list's own text colour unless the model names one for
// it. Installed once on a parent window and taken out again when that window closes. The style
// still draws the selection.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class QAbstractItemDelegate;
class QAbstractItemView;
class QWidget;
class ShadingDelegate;

class RowShading : public QObject {
    Q_OBJECT
public:
    explicit RowShading(QObject* parent = nullptr);
    ~RowShading() override;

    // A second install only takes the new list and colours; it never shades twice.
    void install(QWidget* parent, QAbstractItemView* list, const QColor& first, const QColor& second);
    void remove();
    bool isInstalled() const { return installed_; }

    QColor backgroundForRow(int row) const { return row % 2 == 0 ? first_ : second_; }
    QColor textColour() const { return textColour_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool installed_ = false;
    QPointer<QWidget> parent_;
    QPointer<QAbstractItemView> list_;
    QPointer<QAbstractItemDelegate> previous_;
    ShadingDelegate* delegate_;
    QColor first_;
    QColor second_;
    QColor textColour_;
};
