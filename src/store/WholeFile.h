// Writing a file so that it is either wholly there or not touched at all: the bytes go to a
// temporary file beside the target, are flushed to the disk, and only then take the target's name.
// Invariant: on failure no temporary file is left and whatever was at the path is unchanged.
#pragma once

#include <string>
#include <string_view>

enum class Placing {
    Replace, // an earlier file at the path is replaced in one step
    NewOnly, // a file at the path, however it came there, is never replaced
};

// path is a file-system path. Returns 0, or the errno of the call that failed; with NewOnly,
// EEXIST means a file was at the path (or appeared there meanwhile) and was left alone.
int WriteWholeFile(const std::string& path, std::string_view bytes, Placing placing);
