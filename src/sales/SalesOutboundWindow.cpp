// Widgets only: texts cross into GBK here, focus-out and arrow clicks are handed to the logic,
// and the program's own writes to the boxes are not fed back as user edits.
#include "SalesOutboundWindow.h"

#include "Clock.h"
#include "Gbk.h"
#include "SalesDayFile.h"
#include "SalesOutbound.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

// The client area; the controls below have fixed places inside it.
constexpr int ClientWidth = 357;
constexpr int ClientHeight = 280;

QColor toQColor(Colour c)
{
    return QColor(c.red, c.green, c.blue);
}

// Typed characters outside `allowed` are dropped; control keys and pasting pass.
bool refusesKey(QEvent* event, const QString& allowed)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    for (QChar c : text) {
        if (!allowed.contains(c))
            return true;
    }
    return false;
}

// A context menu borrows the focus without the user leaving the box.
bool leavesBox(QEvent* event)
{
    return event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
}

QLineEdit* makeBox(QWidget* parent, const char* name, const QString& accessibleName, QRect place)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(accessibleName);
    box->setGeometry(place);
    return box;
}

} // namespace

SalesOutboundWindow::SalesOutboundWindow(SalesOutbound& sale, QWidget* parent)
    : QDialog(parent), sale_(sale)
{
    setObjectName(QStringLiteral("SalesOutboundWindow"));
    setWindowTitle(QStringLiteral("销售出库"));
    setFixedSize(ClientWidth, ClientHeight);

    captionLabel_ = new QLabel(QStringLiteral("客户名称：\n\n\n商品名称：\n\n\n销售单价：\n\n\n出库数量：\n\n\n应收金额："), this);
    captionLabel_->setObjectName(QStringLiteral("SaleCaptionLabel"));
    captionLabel_->setGeometry(17, 26, 80, 206);
    captionLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    customerBox_ = makeBox(this, "CustomerBox", QStringLiteral("客户名称"), {93, 21, 232, 24});

    productLabel_ = new QLabel(this);
    productLabel_->setObjectName(QStringLiteral("SaleProductLabel"));
    productLabel_->setGeometry(93, 64, 232, 24);
    productLabel_->setTextFormat(Qt::PlainText); // product names are data, never markup

    priceBox_ = makeBox(this, "SalePriceBox", QStringLiteral("销售单价"), {93, 105, 232, 24});
    quantityBox_ = makeBox(this, "QuantityBox", QStringLiteral("出库数量"), {93, 148, 219, 24});
    quantityBox_->setMaxLength(5);

    quantitySpinner_ = new QWidget(this);
    quantitySpinner_->setObjectName(QStringLiteral("QuantitySpinner"));
    quantitySpinner_->setGeometry(93 + 219, 148, 18, 24);
    spinUp_ = new QToolButton(quantitySpinner_);
    spinUp_->setObjectName(QStringLiteral("QuantitySpinnerUp"));
    spinUp_->setArrowType(Qt::UpArrow);
    spinUp_->setGeometry(0, 0, 18, 12);
    spinDown_ = new QToolButton(quantitySpinner_);
    spinDown_->setObjectName(QStringLiteral("QuantitySpinnerDown"));
    spinDown_->setArrowType(Qt::DownArrow);
    spinDown_->setGeometry(0, 12, 18, 12);
    for (QToolButton* arrow : {spinUp_, spinDown_}) {
        arrow->setFocusPolicy(Qt::NoFocus); // the arrows must not pull the focus from a box
        arrow->setAutoRepeat(true);
    }

    amountBox_ = makeBox(this, "AmountBox", QStringLiteral("应收金额"), {93, 191, 232, 24});

    confirmButton_ = new QPushButton(QStringLiteral("确定"), this);
    confirmButton_->setObjectName(QStringLiteral("SaleConfirmButton"));
    confirmButton_->setGeometry(127, 232, 103, 40);
    confirmButton_->setDefault(true);

    priceBox_->installEventFilter(this);
    quantityBox_->installEventFilter(this);

    connect(customerBox_, &QLineEdit::textChanged, this, [this] { takeText(customerBox_, &SalesOutbound::setCustomerText); });
    connect(priceBox_, &QLineEdit::textChanged, this, [this] { takeText(priceBox_, &SalesOutbound::setPriceText); });
    connect(quantityBox_, &QLineEdit::textChanged, this, [this] { takeText(quantityBox_, &SalesOutbound::setQuantityText); });
    connect(amountBox_, &QLineEdit::textChanged, this, [this] { takeText(amountBox_, &SalesOutbound::setAmountText); });
    connect(spinUp_, &QToolButton::clicked, this, [this] { spin(true); });
    connect(spinDown_, &QToolButton::clicked, this, [this] { spin(false); });
    connect(confirmButton_, &QPushButton::clicked, this, &SalesOutboundWindow::confirm);

    sale_.PrefillSale();
    refresh();
}

void SalesOutboundWindow::openModal(RecordStore& store, ProductListAccess& list, Dialogs& dialogs,
                                    const std::string& runDirectory, QWidget* parent,
                                    const std::function<void(SalesOutboundWindow&, SalesOutbound&)>& prepare,
                                    const std::function<void(SalesOutboundWindow&)>& run)
{
    SystemClock clock;
    SalesDayFile dayFile(runDirectory, clock);
    SalesOutbound sale(store, list, dayFile, dialogs);
    SalesOutboundWindow window(sale, parent);
    if (prepare)
        prepare(window, sale);
    if (run)
        run(window);
    else
        window.exec();
}

void SalesOutboundWindow::startAtQuantity()
{
    // Given before the window shows, the focus lands here when it becomes active.
    quantityBox_->setFocus(Qt::OtherFocusReason);
    quantityBox_->selectAll();
}

void SalesOutboundWindow::done(int result)
{
    if (closing_)
        return; // already on its way out, by the first close
    sale_.RestoreSelection();
    if (beforeClosing_) {
        closing_ = true;
        setEnabled(false); // nothing more is sold here while it waits
        const auto hook = std::exchange(beforeClosing_, nullptr);
        hook([window = QPointer<SalesOutboundWindow>(this), result] {
            if (window)
                window->QDialog::done(result);
        });
        return;
    }
    QDialog::done(result);
}

bool SalesOutboundWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == priceBox_) {
        if (refusesKey(event, QStringLiteral("0123456789-.")))
            return true;
        if (leavesBox(event)) {
            sale_.PriceBoxLeft();
            refresh();
        }
    } else if (watched == quantityBox_) {
        if (refusesKey(event, QStringLiteral("0123456789-")))
            return true;
        if (leavesBox(event)) {
            sale_.QuantityBoxLeft();
            refresh();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// textChanged, not textEdited: pasting, undo and drag-and-drop are user changes too.
void SalesOutboundWindow::takeText(QLineEdit* box, void (SalesOutbound::*setter)(const std::string&))
{
    if (refreshing_)
        return;
    std::optional<std::string> text = fromQString(box->text());
    if (!text) {
        // A character GBK cannot hold would be lost in the day file: refuse the edit.
        QApplication::beep();
        refresh();
        return;
    }
    (sale_.*setter)(*text);
    refresh();
}

void SalesOutboundWindow::spin(bool up)
{
    if (up)
        sale_.SpinUp();
    else
        sale_.SpinDown();
    refresh();
    quantityBox_->setFocus();
    quantityBox_->selectAll();
}

void SalesOutboundWindow::confirm()
{
    // Enter confirms without moving the focus; the boxes' leaving rules must still run first.
    confirmButton_->setFocus(Qt::OtherFocusReason);
    if (sale_.ConfirmSale())
        accept();
}

void SalesOutboundWindow::refresh()
{
    refreshing_ = true;
    const auto show = [](QLineEdit* box, const std::string& text) {
        const QString shown = toQString(text);
        if (box->text() != shown)
            box->setText(shown);
    };
    show(customerBox_, sale_.customerText());
    productLabel_->setText(toQString(sale_.productText()));
    show(priceBox_, sale_.priceText());
    show(quantityBox_, sale_.quantityText());
    show(amountBox_, sale_.amountText());
    QPalette palette = quantityBox_->palette();
    palette.setColor(QPalette::Base, toQColor(sale_.quantityBackground()));
    quantityBox_->setPalette(palette);
    refreshing_ = false;
}
