// The real message boxes, save and folder dialogs and wait cursor. Boxes are modal to the whole program
// and show the normal cursor even while a long operation has the wait cursor up.
#pragma once

#include "Dialogs.h"

class QtDialogs : public Dialogs {
public:
    void inform(const std::string& text, const std::string& title = {},
                MessageIcon icon = MessageIcon::None) override;
    bool confirm(const std::string& text, const std::string& title) override;
    std::string saveFileName(const std::string& initialName, const std::string& filterText,
                             const std::string& defaultExtension) override;
    std::string chooseFolder(const std::string& title) override;
    void setWaitCursor(bool on) override;
    std::string chooseSavePath(const std::string& proposedPath, const std::string& filterText,
                               const std::string& defaultExtension) override;
    std::string chooseOpenPath(const std::string& directory, const std::string& filterText) override;

private:
    int waitDepth_ = 0;
};
