// Message boxes, the save-file and folder dialogs and the wait cursor, behind one small interface so the
// window logic can be driven by tests. All texts are GBK; file paths are file-system paths (UTF-8).
#pragma once

#include <string>

enum class MessageIcon { None, Information, Question, Error };

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A modal box with an OK button. An empty title means "信息：".
    virtual void inform(const std::string& text, const std::string& title = {},
                        MessageIcon icon = MessageIcon::None) = 0;
    // A modal box with the question icon, OK and Cancel; true only when the answer is OK.
    virtual bool confirm(const std::string& text, const std::string& title) = 0;
    // A save-file dialog that does not ask before replacing. Returns the chosen path, or
    // initialName unchanged when the user cancelled.
    virtual std::string saveFileName(const std::string& initialName, const std::string& filterText,
                                     const std::string& defaultExtension) = 0;
    // A dialog that picks an existing folder. Returns its path, or empty when the user cancelled.
    virtual std::string chooseFolder(const std::string& title) = 0;
    virtual void setWaitCursor(bool on) = 0;

    // A save-file dialog proposing proposedPath (a whole path), asking before replacing a file.
    // Returns the chosen path, or an empty one when the user cancelled, so taking the proposed
    // path as it stands is not mistaken for a cancel. Without a real dialog: cancelled.
    virtual std::string chooseSavePath(const std::string& proposedPath, const std::string& filterText,
                                       const std::string& defaultExtension)
    {
        (void)proposedPath, (void)filterText, (void)defaultExtension;
        return {};
    }
    // An open-file dialog starting in `directory`, for an existing file; empty when cancelled.
    virtual std::string chooseOpenPath(const std::string& directory, const std::string& filterText)
    {
        (void)directory, (void)filterText;
        return {};
    }
};
