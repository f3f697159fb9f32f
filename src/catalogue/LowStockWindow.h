// The "库存预警设置" window: whether low stock is marked, and the level. It only edits the two
// values; whoever opens it applies and keeps the result. The level box follows the check box, so
// an accepted window without the check means "no level", never some number.
#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>

class QCheckBox;
class QPushButton;
class QSpinBox;

class LowStockWindow : public QDialog {
    Q_OBJECT
public:
    // Shown when the window opens without a level; a start the user can change at once.
    static constexpr int32_t kSuggestedLevel = 10;

    explicit LowStockWindow(std::optional<int32_t> level, QWidget* parent = nullptr);

    // What the boxes say now.
    std::optional<int32_t> level() const;

private:
    QCheckBox* enabledBox_;
    QSpinBox* levelBox_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};
