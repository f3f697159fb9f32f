// Opening the one product table of the program. A missing table file is created from the
// seed the program carries, whole or not at all; an existing file is never touched, whatever it
// holds, so a damaged table can still be rescued by hand. An empty file holds no data and counts
// as missing, so one left by a failed copy (a full disk) gets the seed.
#pragma once

#include <string>

class Dialogs;
class RecordStore;

// runDirectory + "/商品数据库.edb", a UTF-8 file-system path.
std::string productTablePath(const std::string& runDirectory);

// Writes the seed when the file is missing, opens the table as "数据库" and makes it current.
// A failed seed write or open is reported with the store's error text (a full disk as
// "磁盘空间不够"); the caller goes on without a table. Returns the text reported (GBK), empty
// when the table opened.
std::string openProductTable(const std::string& runDirectory, RecordStore& store, Dialogs& dialogs);
