// Mouse and key handling on top of QTreeView's own, which every event still receives.
#include "ProductListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

ProductListView::ProductListView(QWidget* parent) : QTreeView(parent)
{
    // A flat, read-only list: one whole row selectable at a time, and columns that cannot be
    // clicked, moved or sorted, so view order is model order.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
}

void ProductListView::mousePressEvent(QMouseEvent* event)
{
    // The selection is cleared before the base handler runs, so the press is still handled as
    // usual afterwards.
    if (event->button() == Qt::LeftButton && !indexAt(event->position().toPoint()).isValid() && selectionModel())
        selectionModel()->clearSelection();
    QTreeView::mousePressEvent(event);
}

void ProductListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit saleRequested();
    // The base handler still receives the double click after the sale request.
    QTreeView::mouseDoubleClickEvent(event);
}

void ProductListView::keyPressEvent(QKeyEvent* event)
{
    // The key still reaches QTreeView afterwards, so the view's own handling follows the sale
    // request.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit saleRequested();
    QTreeView::keyPressEvent(event);
}
