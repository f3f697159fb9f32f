// One number box and OK / Cancel; the box's range is the only rule.
#include "AutoBackupDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

AutoBackupDialog::AutoBackupDialog(int kept, QWidget* parent) : QDialog(parent)
{
    // Fixed object names let code find each widget by name, for example with findChild.
    setObjectName(QStringLiteral("AutoBackupDialog"));
    setWindowTitle(QStringLiteral("自动备份设置"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("关闭程序时自动备份数据到程序文件夹的“备份”文件夹，\n"
                                            "保留最近几份（0 为不自动备份）："),
                             this);
    label->setObjectName(QStringLiteral("AutoBackupLabel"));
    layout->addWidget(label);
    keptBox_ = new QSpinBox(this);
    keptBox_->setObjectName(QStringLiteral("AutoBackupBox"));
    keptBox_->setAccessibleName(QStringLiteral("保留的自动备份份数"));
    keptBox_->setRange(0, kMaxKept);
    // The clamp opens a stored count outside the box's range at its nearest end: a stored 150
    // shows as 99 and -3 as 0, so accepting unchanged saves the clamped number.
    keptBox_->setValue(std::clamp(kept, 0, kMaxKept));
    label->setBuddy(keptBox_);
    layout->addWidget(keptBox_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("AutoBackupButtons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("AutoBackupOkButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("AutoBackupCancelButton"));
    layout->addWidget(buttons);
    // OK and Cancel end exec() with Accepted or Rejected, which is the result ask reads.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int AutoBackupDialog::kept() const
{
    return keptBox_->value();
}

std::optional<int> AutoBackupDialog::ask(int kept, QWidget* parent)
{
    AutoBackupDialog dialog(kept, parent);
    // Any result but Accepted, closing the window included, counts as cancelled and leaves the
    // caller's stored number untouched.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // A 0 comes back as a number, not as nothing: it turns the backup at closing off.
    return dialog.kept();
}
