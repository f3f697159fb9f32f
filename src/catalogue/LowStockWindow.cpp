// A plain form in a layout: two rows and the buttons, sized by the style's own metrics.
#include "LowStockWindow.h"

#include "LowStock.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

LowStockWindow::LowStockWindow(std::optional<int32_t> level, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LowStockWindow"));
    setWindowTitle(QStringLiteral("库存预警设置"));
    setModal(true);

    enabledBox_ = new QCheckBox(QStringLiteral("启用库存预警"), this);
    enabledBox_->setObjectName(QStringLiteral("LowStockEnabledBox"));
    enabledBox_->setAccessibleName(QStringLiteral("启用库存预警"));
    // The check and the box's enabled state both start from whether a level was passed; the
    // toggled connection below keeps them in step afterwards.
    enabledBox_->setChecked(level.has_value());

    auto* levelLabel = new QLabel(QStringLiteral("库存不超过此数量时，商品以红色显示："), this);
    levelLabel->setObjectName(QStringLiteral("LowStockLevelLabel"));
    levelBox_ = new QSpinBox(this);
    levelBox_->setObjectName(QStringLiteral("LowStockLevelBox"));
    levelBox_->setAccessibleName(QStringLiteral("预警库存数量"));
    levelBox_->setRange(0, LowStock::kMaximumLevel);
    // Without a level the box still holds kSuggestedLevel, greyed out, so ticking the check starts
    // from 10 rather than 0.
    levelBox_->setValue(level.value_or(kSuggestedLevel));
    levelBox_->setEnabled(level.has_value());
    levelLabel->setBuddy(levelBox_);
    connect(enabledBox_, &QCheckBox::toggled, levelBox_, &QWidget::setEnabled);

    okButton_ = new QPushButton(QStringLiteral("确定"), this);
    okButton_->setObjectName(QStringLiteral("LowStockOkButton"));
    // Being the default button, Enter anywhere in the window clicks it and goes through the lambda
    // below.
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("取消"), this);
    cancelButton_->setObjectName(QStringLiteral("LowStockCancelButton"));
    connect(okButton_, &QPushButton::clicked, this, [this] {
        levelBox_->interpretText(); // a number still being typed counts
        accept();
    });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(levelLabel);
    levelRow->addWidget(levelBox_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(enabledBox_);
    layout->addLayout(levelRow);
    layout->addLayout(buttons);
    // SetFixedSize pins the window to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // From the keyboard: space switches it on, Tab reaches the level, Enter confirms.
    enabledBox_->setFocus();
}

std::optional<int32_t> LowStockWindow::level() const
{
    // An unchecked box yields no level even though levelBox_ still keeps a number: a window opened
    // with 25 and then unticked returns nullopt, not 25.
    if (!enabledBox_->isChecked())
        return std::nullopt;
    return levelBox_->value();
}
