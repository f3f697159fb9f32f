// The boxes hold UTF-8 settings (connections and names are not GBK data); only the messages
// cross from GBK here.
#include "DatabaseSettingsWindow.h"

#include "Dialogs.h"
#include "Gbk.h"
#include "OffThread.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Gives a control both its fixed Latin-1 object name and its accessible name, and hands the same
// pointer back so that creating, naming and assigning fit in one expression.
template <typename Control>
Control* named(Control* control, const char* objectName, const QString& accessibleName)
{
    control->setObjectName(QString::fromLatin1(objectName));
    control->setAccessibleName(accessibleName);
    return control;
}

// Note labels wrap and can be selected by mouse, so a long hint or a server's reason can be read
// whole and copied; their accessible name starts as the text they show.
QLabel* noteLabel(QWidget* parent, const char* objectName, const QString& text)
{
    auto* label = named(new QLabel(text, parent), objectName, text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The boxes start from what DatabaseSetup read from runDirectory's settings file, and the status
// label starts with the reason that file was not used, if it had one.
DatabaseSettingsWindow::DatabaseSettingsWindow(Dialogs& dialogs, std::string runDirectory, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), setup_(std::move(runDirectory))
{
    setObjectName(QStringLiteral("DatabaseSettingsWindow"));
    setWindowTitle(QStringLiteral("数据库设置"));

    const QString folderText = QStringLiteral("本机文件夹（默认）");
    const QString databaseText = QStringLiteral("PostgreSQL 数据库");
    folderChoice_ = named(new QRadioButton(folderText, this), "FolderChoice", folderText);
    databaseChoice_ = named(new QRadioButton(databaseText, this), "DatabaseChoice", databaseText);
    auto* choices = new QButtonGroup(this);
    choices->setObjectName(QStringLiteral("StoreChoice"));
    choices->addButton(folderChoice_);
    choices->addButton(databaseChoice_);

    // The connection is UTF-8 both in the file and in the box; only the GBK messages go through
    // toQString.
    connectionBox_ = named(new QLineEdit(QString::fromStdString(setup_.connection()), this), "ConnectionBox",
                           QStringLiteral("数据库连接"));
    connectionBox_->setPlaceholderText(QStringLiteral("例如 host=192.168.1.10 dbname=orvanto user=shop，或服务名 shop"));
    // About 60 characters of the current font wide, so an ordinary connection string shows without
    // scrolling.
    connectionBox_->setMinimumWidth(connectionBox_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60);
    tillBox_ = named(new QLineEdit(QString::fromStdString(setup_.till()), this), "TillBox",
                     QStringLiteral("收银台名称"));
    tillBox_->setPlaceholderText(QStringLiteral("例如 前台一号"));
    auto* passwordHint = noteLabel(this, "PasswordHint",
                                   QStringLiteral("密码不要写在这里：请写在 ~/.pgpass 文件、环境变量 PGPASSFILE "
                                                  "指定的文件或 PostgreSQL 服务文件中。"));
    status_ = noteLabel(this, "ConnectionStatus", toQString(setup_.readProblem()));
    status_->setAccessibleName(QStringLiteral("连接状态"));
    // Room for a server's reason from the start: a wrapped label does not grow a shown window.
    status_->setMinimumHeight(status_->fontMetrics().lineSpacing() * 4);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    testButton_ = named(new QPushButton(QStringLiteral("测试连接"), this), "TestConnectionButton",
                        QStringLiteral("测试连接"));
    saveButton_ = named(new QPushButton(QStringLiteral("保存"), this), "SaveButton", QStringLiteral("保存"));
    cancelButton_ = named(new QPushButton(QStringLiteral("取消"), this), "CancelButton", QStringLiteral("取消"));
    // Enter in either box presses 保存, not 测试连接.
    saveButton_->setDefault(true);

    auto* connectionLabel = named(new QLabel(QStringLiteral("连接字符串或服务名："), this), "ConnectionLabel",
                                  QStringLiteral("连接字符串或服务名"));
    // The buddy makes the label's shortcut move focus into the box it names.
    connectionLabel->setBuddy(connectionBox_);
    auto* tillLabel = named(new QLabel(QStringLiteral("收银台名称："), this), "TillLabel", QStringLiteral("收银台名称"));
    tillLabel->setBuddy(tillBox_);
    auto* form = new QFormLayout;
    form->addRow(connectionLabel, connectionBox_);
    // A row with no label puts the password hint directly under the connection box.
    form->addRow(nullptr, passwordHint);
    form->addRow(tillLabel, tillBox_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(testButton_);
    buttons->addStretch(1);
    buttons->addWidget(saveButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folderChoice_);
    layout->addWidget(databaseChoice_);
    layout->addLayout(form);
    layout->addWidget(status_);
    layout->addStretch(1);
    layout->addLayout(buttons);

    (setup_.choice() == DatabaseSetup::Choice::Database ? databaseChoice_ : folderChoice_)->setChecked(true);
    // Runs once before any signal is connected, so the enabled state matches the checked button
    // from the start; watching databaseChoice_ alone suffices, because the two buttons share one
    // exclusive group and any switch toggles it.
    showChoice();
    connect(databaseChoice_, &QRadioButton::toggled, this, &DatabaseSettingsWindow::showChoice);
    connect(testButton_, &QPushButton::clicked, this, &DatabaseSettingsWindow::testConnection);
    connect(saveButton_, &QPushButton::clicked, this, &DatabaseSettingsWindow::save);
    // Cancel only rejects; nothing is written.
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void DatabaseSettingsWindow::openModal(Dialogs& dialogs, const std::string& runDirectory, QWidget* parent)
{
    // exec blocks until the window closes; the window lives on this stack and is destroyed when
    // this returns.
    DatabaseSettingsWindow window(dialogs, runDirectory, parent);
    window.exec();
}

DatabaseSetup::Choice DatabaseSettingsWindow::choice() const
{
    return databaseChoice_->isChecked() ? DatabaseSetup::Choice::Database : DatabaseSetup::Choice::Folder;
}

void DatabaseSettingsWindow::showChoice()
{
    // The folder keeps the typed connection visible, so switching back loses nothing.
    const bool database = choice() == DatabaseSetup::Choice::Database;
    connectionBox_->setEnabled(database);
    // The test button is on only for the database choice and only while no test is waiting for its
    // answer, so at most one test runs from this window.
    testButton_->setEnabled(database && !testing_);
}

// A connection the local rules reject is reported at once, with no thread and no change to
// testing_.
void DatabaseSettingsWindow::testConnection()
{
    const std::string connection = connectionBox_->text().toStdString();
    if (std::string why = DatabaseSetup::ConnectionProblem(connection); !why.empty()) {
        status_->setText(toQString(why));
        return;
    }
    testing_ = true;
    showChoice();
    status_->setText(QStringLiteral("正在连接数据库……"));
    // The worker lambda holds only a copy of the connection text and touches no widget; testing_,
    // the buttons and the status label are changed only in the second lambda, given to
    // OffThread::Run together with this.
    OffThread::Run(this, [connection] { return TestConnection(connection); }, [this](ConnectionTest test) {
        testing_ = false;
        showChoice();
        status_->setText(toQString(test.text));
    });
}

void DatabaseSettingsWindow::save()
{
    // The choice, connection and till name are taken from the widgets at the moment of saving; the
    // connection is checked again inside save.
    const StoreResult<> saved =
        setup_.save(choice(), connectionBox_->text().toStdString(), tillBox_->text().toStdString());
    // On failure the window stays open with what was typed, so it can be corrected and saved
    // again; only a successful write closes it.
    if (!saved.ok()) {
        dialogs_.inform(saved.error, gbk("数据库设置"), MessageIcon::Error);
        return;
    }
    dialogs_.inform(DatabaseSetup::SavedText(), gbk("数据库设置"), MessageIcon::Information);
    accept();
}
