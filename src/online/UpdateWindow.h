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

    UpdateCheck& m_check;
    QPlainTextEdit* m_text;
    QProgressBar* m_progress;
    QPushButton* m_action;
    LinkLabel* m_manualDownload;
    bool m_activated = false;
};
