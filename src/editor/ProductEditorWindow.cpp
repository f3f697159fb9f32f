// Widget side of the product editor: builds the fixed layout, filters what the numeric boxes
// take, and converts between the boxes' QStrings and the editor's GBK texts.
#include "ProductEditorWindow.h"

#include "Gbk.h"
#include "ProductListAccess.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

struct BoxLayout {
    const char* objectName;
    const char* accessibleName;
    int top;
};

const BoxLayout Boxes[ProductFieldCount] = {
    {"NameBox", "商品名称", 14},
    {"ItemNumberBox", "商品货号", 42},
    {"UnitPriceBox", "商品单价", 70},
    {"UnitBox", "商品单位", 98},
    {"StockBox", "商品数量", 126},
    {"RemarksBox", "商品备注", 155},
};

// True when a typed key would put a character into the box that the box does not take.
// Shortcuts and control keys (backspace, paste, ...) are not typing and always pass.
bool rejectsTypedKey(const QKeyEvent* key, bool (*accepts)(char32_t))
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    for (char32_t c : text.toUcs4()) {
        if (QChar::isPrint(c) && !accepts(c))
            return true;
    }
    return false;
}

} // namespace

ProductEditorWindow::ProductEditorWindow(RecordStore& store, ProductListAccess& list, Dialogs& dialogs,
                                         EditorMode mode, QWidget* parent)
    : QDialog(parent)
    , editor_(store, list, dialogs, mode)
    , list_(list)
{
    list_.setEditorOpen(true);

    setObjectName(QStringLiteral("ProductEditorWindow"));
    setWindowTitle(toQString(editor_.caption()));
    setFixedSize(380, 250);
    move(50, 50);

    fieldLabel_ = new QLabel(QStringLiteral("商品名称：\n\n商品货号：\n\n商品单价：\n\n"
                                            "商品单位：\n\n商品数量：\n\n商品备注："), this);
    fieldLabel_->setObjectName(QStringLiteral("EditorFieldLabel"));
    fieldLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fieldLabel_->setGeometry(6, 17, 152, 170);

    for (std::size_t i = 0; i < ProductFieldCount; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(Boxes[i].objectName));
        box->setAccessibleName(QString::fromUtf8(Boxes[i].accessibleName));
        box->setGeometry(72, Boxes[i].top, 280, 22);
        boxes_[i] = box;
    }
    // The numeric boxes take typed characters one key at a time; an input method would
    // commit text around that filter.
    boxes_[UnitPriceField]->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    boxes_[StockField]->setInputMethodHints(Qt::ImhDigitsOnly);
    for (QLineEdit* box : {boxes_[UnitPriceField], boxes_[StockField]}) {
        box->setAttribute(Qt::WA_InputMethodEnabled, false);
        box->installEventFilter(this);
    }
    connect(boxes_[UnitPriceField], &QLineEdit::textEdited, this, [this] { priceEdited_ = true; });

    keepOpenCheckBox_ = new QCheckBox(QStringLiteral("保存后不关闭本窗口"), this);
    keepOpenCheckBox_->setObjectName(QStringLiteral("KeepOpenCheckBox"));
    keepOpenCheckBox_->setGeometry(5, 199, 168, 16);

    saveButton_ = new QPushButton(QStringLiteral("保存"), this);
    saveButton_->setObjectName(QStringLiteral("SaveButton"));
    saveButton_->setGeometry(227, 185, 136, 32);
    // Enter in a box must not save behind the back of the price box's focus-out rule.
    saveButton_->setAutoDefault(false);
    connect(saveButton_, &QPushButton::clicked, this, &ProductEditorWindow::save);

    if (const auto texts = editor_.prefill()) {
        filled_ = *texts;
        for (std::size_t i = 0; i < ProductFieldCount; ++i) {
            boxes_[i]->setText(toQString((*texts)[i]));
            filledShown_[i] = boxes_[i]->text();
        }
    } else {
        hasProduct_ = false;
    }
    if (editor_.mode() == EditorMode::ModifyMode)
        keepOpenCheckBox_->hide();
    boxes_[NameField]->setFocus();
}

ProductEditorWindow::~ProductEditorWindow()
{
    finish();
}

void ProductEditorWindow::openModal(RecordStore& store, ProductListAccess& list, Dialogs& dialogs,
                                    EditorMode mode, QWidget* parent)
{
    ProductEditorWindow window(store, list, dialogs, mode, parent);
    if (window.hasProduct())
        window.exec();
}

void ProductEditorWindow::done(int result)
{
    finish();
    QDialog::done(result);
}

bool ProductEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool isPrice = watched == boxes_[UnitPriceField];
    if (event->type() == QEvent::KeyPress) {
        if (rejectsTypedKey(static_cast<QKeyEvent*>(event), isPrice ? PriceBoxAccepts : StockBoxAccepts))
            return true;
    } else if (event->type() == QEvent::FocusOut && isPrice) {
        // A context menu borrows the focus without the user leaving the box.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            normalizePrice();
    }
    return QDialog::eventFilter(watched, event);
}

void ProductEditorWindow::save()
{
    // The click normally took the focus from the price box already; when it could not (the
    // window was not active), the save still sees the text the box would have been given.
    if (priceEdited_ || focusWidget() == boxes_[UnitPriceField])
        normalizePrice();

    // A shown text need not convert back to the bytes it came from (half a character, a byte
    // GBK does not decode), so an unchanged box gives the bytes themselves.
    EditorInput input;
    for (std::size_t i = 0; i < ProductFieldCount; ++i) {
        const QString text = boxes_[i]->text();
        input[i] = text == filledShown_[i] ? std::optional<std::string>(filled_[i]) : fromQString(text);
    }
    if (editor_.save(input, keepOpenCheckBox_->isChecked()) == ProductEditor::SaveOutcome::SavedClose)
        accept();
}

void ProductEditorWindow::normalizePrice()
{
    priceEdited_ = false;
    QLineEdit* box = boxes_[UnitPriceField];
    // Only the leading number counts, so a pasted character GBK cannot write ends the text.
    std::string text;
    for (char32_t c : box->text().toUcs4()) {
        const auto bytes = fromQString(QString::fromUcs4(&c, 1));
        if (!bytes)
            break;
        text += *bytes;
    }
    const QString normalized = toQString(NormalizedPriceText(text));
    if (box->text() != normalized)
        box->setText(normalized);
}

void ProductEditorWindow::finish()
{
    if (finished_)
        return;
    finished_ = true;
    list_.setEditorOpen(false);
    editor_.restoreSelection();
}
