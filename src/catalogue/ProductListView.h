// The report-style view of the product list. Adds what the stock tree view lacks: a click
// on the empty area clears the selection but keeps the current row, and a double click
// anywhere or Enter asks for a sale.
#pragma once

#include <QTreeView>

class ProductListView : public QTreeView {
    Q_OBJECT
public:
    explicit ProductListView(QWidget* parent = nullptr);

signals:
    void saleRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
