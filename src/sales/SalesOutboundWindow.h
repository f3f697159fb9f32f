// The "销售出库" form: widgets at their fixed places, mirroring a SalesOutbound. Every change
// the user makes goes into the logic first; the widgets are then refreshed from it.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <utility>

class Dialogs;
class ProductListAccess;
class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;
class RecordStore;
class SalesOutbound;

class SalesOutboundWindow : public QDialog {
    Q_OBJECT

public:
    SalesOutboundWindow(SalesOutbound& sale, QWidget* parent = nullptr);

    // Records a sale of the list's selected product into today's file in runDirectory (UTF-8),
    // with the real clock; returns when the window has closed.
    // prepare, when given, runs on the made window and its sale just before it opens; run, when
    // given, shows the window and returns once it has closed, in place of a plain modal run.
    static void openModal(RecordStore& store, ProductListAccess& list, Dialogs& dialogs,
                          const std::string& runDirectory, QWidget* parent,
                          const std::function<void(SalesOutboundWindow&, SalesOutbound&)>& prepare = {},
                          const std::function<void(SalesOutboundWindow&)>& run = {});

    // The window opens on the quantity, selected, so typed digits replace the 1 and Enter confirms.
    void startAtQuantity();
    QLineEdit* quantityBox() const { return quantityBox_; }

    void done(int result) override;
    // When set, a closing window stays on screen until the hook calls the given close itself,
    // so another window can take the keyboard before this one gives it up.
    void setBeforeClosing(std::function<void(std::function<void()> close)> hook) { beforeClosing_ = std::move(hook); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeText(QLineEdit* box, void (SalesOutbound::*setter)(const std::string&));
    void spin(bool up);
    void confirm();
    void refresh();

    SalesOutbound& sale_;
    QLabel* captionLabel_;
    QLineEdit* customerBox_;
    QLabel* productLabel_;
    QLineEdit* priceBox_;
    QLineEdit* quantityBox_;
    QWidget* quantitySpinner_;
    QToolButton* spinUp_;
    QToolButton* spinDown_;
    QLineEdit* amountBox_;
    QPushButton* confirmButton_;
    bool refreshing_ = false;
    std::function<void(std::function<void()>)> beforeClosing_;
    bool closing_ = false;
};
