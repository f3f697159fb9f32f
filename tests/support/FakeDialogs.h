// Scripted stand-in for Dialogs: records every box and answers from queues.
#pragma once

#include "Dialogs.h"

#include <deque>
#include <string>
#include <vector>

// Implements Dialogs without showing anything. Each message or question is appended to boxes, and
// each save or folder request goes to its own request list. Answers are taken from the front of
// the matching queue, with a fixed default once that queue is empty. Tests preload the queues, run
// the code, then check what was asked and in what order.
class FakeDialogs : public Dialogs {
public:
    struct Box {
        std::string text;
        std::string title;
        MessageIcon icon = MessageIcon::None;
        bool question = false;
    };
    std::vector<Box> boxes;
    std::deque<bool> confirmAnswers;       // default answer when empty: true
    std::deque<std::string> saveAnswers;   // default when empty: cancel (initial name back)
    struct SaveRequest { std::string initialName, filterText, defaultExtension; };
    std::vector<SaveRequest> saveRequests;
    std::deque<std::string> folderAnswers; // default when empty: cancel (empty path)
    std::vector<std::string> folderRequests; // their titles
    int waitCursorDepth = 0;

    void inform(const std::string& text, const std::string& title, MessageIcon icon) override
    {
        boxes.push_back({text, title, icon, false});
    }
    bool confirm(const std::string& text, const std::string& title) override
    {
        // The box is recorded before the answer is chosen, so it appears in boxes even when the
        // default answer is used.
        boxes.push_back({text, title, MessageIcon::Question, true});
        if (confirmAnswers.empty())
            return true;
        bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    std::string saveFileName(const std::string& initialName, const std::string& filterText,
                             const std::string& defaultExtension) override
    {
        saveRequests.push_back({initialName, filterText, defaultExtension});
        // With no queued answer, the proposed initial name comes straight back unchanged.
        if (saveAnswers.empty())
            return initialName;
        std::string answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    std::string chooseFolder(const std::string& title) override
    {
        folderRequests.push_back(title);
        if (folderAnswers.empty())
            return {};
        std::string answer = folderAnswers.front();
        folderAnswers.pop_front();
        return answer;
    }
    // On and off calls net out: two ons and one off leave the depth at 1, so a test can check it
    // ends at 0.
    void setWaitCursor(bool on) override { waitCursorDepth += on ? 1 : -1; }
};
