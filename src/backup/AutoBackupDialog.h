// The 自动备份设置 window: how many backups made at closing to keep, 0 for none. It only asks;
// the wiring stores the answer in the settings file.
#pragma once

#include <QDialog>

#include <optional>

class QSpinBox;

class AutoBackupDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxKept = 99;

    explicit AutoBackupDialog(int kept, QWidget* parent = nullptr);
    int kept() const;

    // Modal; the new number, or nothing when cancelled.
    static std::optional<int> ask(int kept, QWidget* parent);

private:
    QSpinBox* keptBox_ = nullptr;
};
