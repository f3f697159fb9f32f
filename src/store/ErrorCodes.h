// The record store's error codes and the one table that maps
// an operating-system errno onto them. Invariant: every code the store sets is named here, and
// StoreErrorText (RecordStore.h) knows a text for each of them.
#pragma once

namespace StoreError {
enum Code : int {
    None = 0,
    // Codes of operating-system failures.
    OsUnknown = -1,
    FileNotFound = -3,
    InvalidPath = -4,
    TooManyOpenFiles = -5,
    AccessDenied = -6,
    InvalidHandle = -7,
    SeekFailed = -10,
    HardwareFault = -11,
    SharingViolation = -12,
    LockViolation = -13,
    DiskFull = -14,
    EndOfFile = -15,
    // The store's own codes.
    OpenFailed = -21,
    NotADatabase = -22,
    VersionTooHigh = -23,
    InvalidAlias = -24,
    LockFailed = -28,
    AlreadyOpen = -38,
    OutOfMemory = -45,
    FieldReadFailed = -46,
    NoCurrentRecord = -60,
    RecordReadFailed = -62,
    RecordCountFailed = -65,
    TableNotOpen = -66,
    NoCurrentTable = -67,
    KindMismatch = -72,
    PasswordRequired = -78,
};
}

// What the failed call was doing: the same errno means a lock violation for a lock request
// (EAGAIN, EACCES) but access denied for an open.
enum class OsCall { File, Lock };

// The code for errno `err` after a failed call of kind `call`. Unlisted errnos give −1 for file
// calls and −28 for lock calls.
int OsErrorCode(int err, OsCall call);
