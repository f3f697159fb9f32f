// Which running copies of the program use a folder. Every copy keeps a shared mark on the folder
// itself while it runs: a read lock on one byte of the directory (an open-file-description lock,
// which no other lock of the program touches), so a crashed copy's mark goes with its process and
// the folder gains no file. A restore asks whether any mark but its own is there, under the day
// files' directory lock; a starting copy takes that lock once after marking, so it either is seen
// or waits until the restored files are in place.
#pragma once

#include <string>

class FolderPresence {
public:
    explicit FolderPresence(const std::string& folder); // UTF-8 path
    ~FolderPresence();
    FolderPresence(const FolderPresence&) = delete;
    FolderPresence& operator=(const FolderPresence&) = delete;

    bool marked() const { return marked_; }
    // Whether another running copy (another open of the folder) holds its mark now.
    bool othersPresent() const;

private:
    int fd_ = -1;
    bool marked_ = false;
};
