// Seed write and open of the product table. Several copies may start at once in one folder: the
// seed only ever takes a free name, so a table another copy wrote meanwhile is kept.
#include "ProductTable.h"

#include "Dialogs.h"
#include "ErrorCodes.h"
#include "Gbk.h"
#include "RecordStore.h"
#include "Resources.h"
#include "WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isEmptyFile(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// Moves an empty table file out of the way. Should another copy have put its seed there in the
// meantime, what was moved holds data and goes back; if the name was taken again, it stays
// beside it under the moved name rather than being lost.
void setAsideEmptyFile(const std::string& path)
{
    const std::string aside = path + ".empty-" + std::to_string(::getpid());
    if (::rename(path.c_str(), aside.c_str()) != 0)
        return;
    struct stat st;
    if (::lstat(aside.c_str(), &st) == 0 && st.st_size == 0) {
        ::unlink(aside.c_str());
        return;
    }
    ::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
}

} // namespace

std::string productTablePath(const std::string& runDirectory)
{
    return runDirectory + "/商品数据库.edb";
}

std::string openProductTable(const std::string& runDirectory, RecordStore& store, Dialogs& dialogs)
{
    const std::string path = productTablePath(runDirectory);
    const std::string alias = gbk("数据库");

    if (isEmptyFile(path))
        setAsideEmptyFile(path);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
        // EEXIST: another copy wrote the table meanwhile; it is opened below like any table.
        const int err = WriteWholeFile(path, ProductSeedFile(), Placing::NewOnly);
        if (err != 0 && err != EEXIST) {
            const std::string failure = StoreErrorText(OsErrorCode(err, OsCall::File));
            dialogs.inform(failure);
            store.SetCurrentTable(alias);
            return failure;
        }
    }

    std::string failure;
    if (!store.OpenTable(path, alias)) {
        failure = StoreErrorText(store.LastErrorCode());
        dialogs.inform(failure);
    }
    store.SetCurrentTable(alias);
    return failure;
}
