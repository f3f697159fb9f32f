// A backup of a shop kept in a shared database: the same archive as a folder's, so it restores
// into a folder like any other. Invariant: the archive is one snapshot of the database, written
// out as a folder in a single read-only transaction, so its sales lines and stocks agree however
// many tills sell meanwhile.
#pragma once

#include "Clock.h"
#include "ShopBackup.h"

class PgShopStore;

BackupOutcome BackUpDatabase(PgShopStore& store, const std::string& path, const LocalDateTime& now);
