// The product editor's modal form: six boxes, the keep-open check box and the save button over
// a ProductEditor. While it is open the product list leaves the selection to it. A box whose
// text is still the one it was filled with hands the editor the bytes it was filled from.
#pragma once

#include "ProductEditor.h"

#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class ProductEditorWindow : public QDialog {
    Q_OBJECT

public:
    // The caption follows the mode: "新建商品" or "修改商品信息".
    ProductEditorWindow(RecordStore& store, ProductListAccess& list, Dialogs& dialogs,
                        EditorMode mode, QWidget* parent = nullptr);
    ~ProductEditorWindow() override;

    // False when the editor was opened to modify a product that is not there (the user
    // has been told); such a window has nothing to offer and need not be shown.
    bool hasProduct() const { return hasProduct_; }

    // Opens the editor modally and returns once it has closed.
    static void openModal(RecordStore& store, ProductListAccess& list, Dialogs& dialogs,
                          EditorMode mode, QWidget* parent);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void save();
    void normalizePrice();
    void finish();

    ProductEditor editor_;
    ProductListAccess& list_;
    QLabel* fieldLabel_ = nullptr;
    std::array<QLineEdit*, ProductFieldCount> boxes_{};
    EditorTexts filled_;                               // GBK, as prefill gave them
    std::array<QString, ProductFieldCount> filledShown_; // the same as the boxes showed them
    QCheckBox* keepOpenCheckBox_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    bool priceEdited_ = false; // typed into since it was last rewritten
    bool hasProduct_ = true;
    bool finished_ = false;
};
