// The "数据库设置" form over DatabaseSetup: where the shop is kept, the connection, this till's
// name. Invariants: a connection test never blocks the window (it runs on its own thread, the
// button is off until it answers, and closing the window meanwhile is allowed); only 保存
// writes the settings file.
#pragma once

#include "DatabaseSetup.h"

#include <QDialog>

#include <string>

class Dialogs;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class DatabaseSettingsWindow : public QDialog {
    Q_OBJECT

public:
    // Starts from the settings file of runDirectory (UTF-8).
    DatabaseSettingsWindow(Dialogs& dialogs, std::string runDirectory, QWidget* parent = nullptr);

    // Returns when the window has closed.
    static void openModal(Dialogs& dialogs, const std::string& runDirectory, QWidget* parent);

private:
    DatabaseSetup::Choice choice() const;
    void showChoice();
    void testConnection();
    void save();

    Dialogs& dialogs_;
    DatabaseSetup setup_;
    bool testing_ = false;

    QRadioButton* folderChoice_ = nullptr;
    QRadioButton* databaseChoice_ = nullptr;
    QLineEdit* connectionBox_ = nullptr;
    QLineEdit* tillBox_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* testButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
