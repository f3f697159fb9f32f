// The errno table and the texts of the store's codes.
// Invariant: each errno appears once in kOsErrors; each code once in kTexts; texts are UTF-8
// here and leave as GBK.
#include "ErrorCodes.h"

#include "Gbk.h"
#include "RecordStore.h"

#include <cerrno>

namespace {

struct OsErrorRow {
    int err;
    int fileCode; // an open, read, write, truncate or stat that failed
    int lockCode; // a byte-range lock request that failed
};

// The one errno table. A lock request refused because another open file description holds a
// conflicting lock reports EAGAIN or EACCES: the lock violation −13.
constexpr OsErrorRow kOsErrors[] = {
    {EAGAIN, StoreError::OsUnknown, StoreError::LockViolation},
    {EACCES, StoreError::AccessDenied, StoreError::LockViolation},
    {ENOENT, StoreError::FileNotFound, StoreError::LockFailed},
    {ENOTDIR, StoreError::InvalidPath, StoreError::LockFailed},
    {ENAMETOOLONG, StoreError::InvalidPath, StoreError::LockFailed},
    {ELOOP, StoreError::InvalidPath, StoreError::LockFailed},
    {EINVAL, StoreError::InvalidPath, StoreError::LockFailed},
    {EMFILE, StoreError::TooManyOpenFiles, StoreError::LockFailed},
    {ENFILE, StoreError::TooManyOpenFiles, StoreError::LockFailed},
    {EPERM, StoreError::AccessDenied, StoreError::LockFailed},
    {EROFS, StoreError::AccessDenied, StoreError::LockFailed},
    {EISDIR, StoreError::AccessDenied, StoreError::LockFailed},
    {EBADF, StoreError::InvalidHandle, StoreError::LockFailed},
    {ESPIPE, StoreError::SeekFailed, StoreError::LockFailed},
    {EOVERFLOW, StoreError::SeekFailed, StoreError::LockFailed},
    {EIO, StoreError::HardwareFault, StoreError::LockFailed},
    {ETXTBSY, StoreError::SharingViolation, StoreError::LockFailed},
    {ENOSPC, StoreError::DiskFull, StoreError::LockFailed},
    {EDQUOT, StoreError::DiskFull, StoreError::LockFailed},
    {EFBIG, StoreError::DiskFull, StoreError::LockFailed},
    {ENOMEM, StoreError::OutOfMemory, StoreError::OutOfMemory},
};

struct TextRow {
    int code;
    const char* utf8;
};

constexpr TextRow kTexts[] = {
    {StoreError::None, ""},
    {StoreError::OsUnknown, "未知错误"},
    {StoreError::FileNotFound, "指定文件未找到"},
    {StoreError::InvalidPath, "无效的路径"},
    {StoreError::TooManyOpenFiles, "打开文件过多"},
    {StoreError::AccessDenied, "指定文件不能被访问"},
    {StoreError::InvalidHandle, "无效的文件号"},
    {StoreError::SeekFailed, "文件指针定位失败"},
    {StoreError::HardwareFault, "访问文件时硬件产生故障"},
    {StoreError::SharingViolation, "访问文件时产生共享冲突"},
    {StoreError::LockViolation, "加锁文件失败"},
    {StoreError::DiskFull, "磁盘空间不够"},
    {StoreError::EndOfFile, "已经到达文件尾"},
    {StoreError::OpenFailed, "打开指定数据库失败"},
    {StoreError::NotADatabase, "指定文件不是数据库文件"},
    {StoreError::VersionTooHigh, "指定数据库文件版本太高，无法读入，请升级系统软件"},
    {StoreError::InvalidAlias,
     "无效的别名。别名首字符必须为全半角字母或汉字，其他字符必须为全半角字母、全半角数字或汉字"},
    {StoreError::LockFailed, "加锁失败"},
    {StoreError::AlreadyOpen, "指定数据库已经被打开"},
    {StoreError::OutOfMemory, "分配内存空间失败"},
    {StoreError::FieldReadFailed, "读指定字段失败"},
    {StoreError::NoCurrentRecord, "现行记录不存在"},
    {StoreError::RecordReadFailed, "读记录失败"},
    {StoreError::RecordCountFailed, "取数据库记录数失败"},
    {StoreError::TableNotOpen, "未打开指定数据库"},
    {StoreError::NoCurrentTable, "未设置当前数据库"},
    {StoreError::KindMismatch, "所提供数据的类型与字段类型不匹配"},
    {StoreError::PasswordRequired, "未提供数据库访问密码或提供了错误的密码"},
};

} // namespace

int OsErrorCode(int err, OsCall call)
{
    for (const OsErrorRow& row : kOsErrors)
        if (row.err == err)
            return call == OsCall::Lock ? row.lockCode : row.fileCode;
    return call == OsCall::Lock ? StoreError::LockFailed : StoreError::OsUnknown;
}

std::string StoreErrorText(int code)
{
    for (const TextRow& row : kTexts)
        if (row.code == code)
            return gbk(row.utf8);
    return gbk("未知错误");
}
