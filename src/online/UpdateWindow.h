// The form over UpdateCheck: it only mirrors the logic's state into its controls.
#pragma once

#include <QDialog>

class LinkLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class UpdateCheck;

class UpdateWindow : public QDialog {
    Q_OBJECT
public:
    explicit UpdateWindow(UpdateCheck& check, QWidget* parent = nullptr);
    ~UpdateWindow() override;

protected:
    bool event(QEvent* event) override;

private:
    void refresh();

    UpdateCheck& check_;
    QPlainTextEdit* text_;
    QProgressBar* progress_;
    QPushButton* action_;
    LinkLabel* manualDownload_;
    bool activated_ = false;
};
