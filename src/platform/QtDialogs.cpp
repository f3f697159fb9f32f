// QMessageBox and QFileDialog with the program's titles; texts cross from GBK here.
#include "QtDialogs.h"

#include "Gbk.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Maps the program's icon kinds onto Qt's; MessageIcon::None, and any value the switch does not
// name, falls through to QMessageBox::NoIcon.
QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A wait cursor must not hang over a box that waits for the user.
class NormalCursor {
public:
    // Pushes an arrow cursor onto Qt's override-cursor stack, and the destructor pops it, so a
    // wait cursor from setWaitCursor shows again once the dialog closes.
    NormalCursor() { QGuiApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~NormalCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Shared by inform and confirm: builds one box over the active window, blocks in exec(), and
// returns the button that ended it.
QMessageBox::StandardButton runBox(const std::string& text, const std::string& title, MessageIcon icon,
                                   QMessageBox::StandardButtons buttons)
{
    NormalCursor cursor;
    // An empty title is replaced by the program's default GBK title; both title and text go
    // through toQString because callers pass GBK bytes.
    QMessageBox box(boxIcon(icon), toQString(title.empty() ? gbk("信息：") : title), toQString(text), buttons,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    // For a box with standard buttons, exec() returns the chosen StandardButton as an int, so the
    // cast gives back that button.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void QtDialogs::inform(const std::string& text, const std::string& title, MessageIcon icon)
{
    runBox(text, title, icon, QMessageBox::Ok);
}

bool QtDialogs::confirm(const std::string& text, const std::string& title)
{
    // True only when Ok ended the box; Cancel, or any other way of closing it, gives false.
    return runBox(text, title, MessageIcon::Question, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

// Unlike chooseSavePath, a cancelled dialog returns initialName unchanged rather than an empty
// string. The name goes in and out as UTF-8, while the filter and extension are converted from
// GBK.
std::string QtDialogs::saveFileName(const std::string& initialName, const std::string& filterText,
                                    const std::string& defaultExtension)
{
    NormalCursor cursor;
    const QString extension = toQString(defaultExtension);
    // Example: filter "文本文件" with extension "txt" becomes "文本文件 (*.txt)"; a filter that already
    // has a '(' is left as it is.
    QString filter = toQString(filterText);
    // QFileDialog reads the patterns from ASCII parentheses only.
    if (!extension.isEmpty() && !filter.contains(QLatin1Char('(')))
        filter += QStringLiteral(" (*.%1)").arg(extension);

    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog does not ask before replacing an existing file, so the caller gets such a path
    // without a prompt.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(filter);
    // A typed name without a suffix gets the extension appended; an empty extension adds nothing.
    dialog.setDefaultSuffix(extension);
    dialog.selectFile(QString::fromStdString(initialName));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return initialName;
    return dialog.selectedFiles().first().toStdString();
}

// Returns an empty string when the user cancels, so callers must treat "" as no choice.
std::string QtDialogs::chooseFolder(const std::string& title)
{
    NormalCursor cursor;
    QFileDialog dialog(QApplication::activeWindow(), toQString(title));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first().toStdString();
}

// Each call with true pushes one wait cursor and counts it. Calls with false pop only while the
// count is above zero, so extra false calls cannot pop overrides this object never pushed.
void QtDialogs::setWaitCursor(bool on)
{
    if (on) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ++waitDepth_;
    } else if (waitDepth_ > 0) {
        QGuiApplication::restoreOverrideCursor();
        --waitDepth_;
    }
}

// Leaves the filter untouched and keeps Qt's overwrite prompt on. Cancel gives an empty string.
std::string QtDialogs::chooseSavePath(const std::string& proposedPath, const std::string& filterText,
                                      const std::string& defaultExtension)
{
    NormalCursor cursor;
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(toQString(filterText));
    dialog.setDefaultSuffix(toQString(defaultExtension));
    dialog.selectFile(QString::fromStdString(proposedPath));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first().toStdString();
}

// ExistingFile mode lets only a file that exists be accepted; the directory sets the starting
// folder as a UTF-8 path.
std::string QtDialogs::chooseOpenPath(const std::string& directory, const std::string& filterText)
{
    NormalCursor cursor;
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(toQString(filterText));
    dialog.setDirectory(QString::fromStdString(directory));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first().toStdString();
}

