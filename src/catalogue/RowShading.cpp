// The shading sits in front of the list's own delegate: it sets the colours of each cell
// and lets the previous delegate paint it, as a custom-draw handler would.
#include "RowShading.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QStyledItemDelegate>

class ShadingDelegate : public QAbstractItemDelegate {
public:
    explicit ShadingDelegate(RowShading& shading) : QAbstractItemDelegate(&shading), shading_(shading) {}

    QAbstractItemDelegate* previous = nullptr;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shaded = option;
        shaded.backgroundBrush = shading_.backgroundForRow(index.row());
        shaded.palette.setColor(QPalette::Text, shading_.textColour());
        previous->paint(painter, shaded, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return previous->sizeHint(option, index);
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
        delegate_->previous = previous_;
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
