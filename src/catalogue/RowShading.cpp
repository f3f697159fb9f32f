// The shading replaces the list's delegate while installed: it sets the colours of each cell
// and leaves the painting, selection marking included, to the style.
#include "RowShading.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QStyledItemDelegate>

class ShadingDelegate : public QStyledItemDelegate {
public:
    explicit ShadingDelegate(RowShading& shading) : QStyledItemDelegate(&shading), shading_(shading) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->backgroundBrush = shading_.backgroundForRow(index.row());
        // A colour from the model (a low-stock row) is the row's message; keep it.
        if (!index.data(Qt::ForegroundRole).isValid())
            option->palette.setColor(QPalette::Text, shading_.textColour());
    }

private:
    RowShading& shading_;
};

RowShading::RowShading(QObject* parent) : QObject(parent), delegate_(new ShadingDelegate(*this)) {}

RowShading::~RowShading() { remove(); }

void RowShading::install(QWidget* parent, QAbstractItemView* list, const QColor& first, const QColor& second)
{
    textColour_ = list->palette().color(QPalette::Text);
    if (installed_ && list != list_)
        remove();
    if (!installed_) {
        parent->installEventFilter(this);
        previous_ = list->itemDelegate();
        list->setItemDelegate(delegate_);
        installed_ = true;
    } else if (parent != parent_) {
        if (parent_)
            parent_->removeEventFilter(this);
        parent->installEventFilter(this);
    }
    parent_ = parent;
    list_ = list;
    first_ = first;
    second_ = second;
    list->viewport()->update();
}

void RowShading::remove()
{
    if (!installed_)
        return;
    if (parent_)
        parent_->removeEventFilter(this);
    if (list_ && list_->itemDelegate() == delegate_)
        list_->setItemDelegate(previous_);
    installed_ = false;
}

bool RowShading::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent_ && event->type() == QEvent::Close)
        remove();
    return false;
}
