// Writes one table of texts as an Excel 97-2003 workbook: BIFF8 records in an OLE2 compound file.
// A write either puts a complete workbook at the path or leaves whatever was there untouched.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>

// Texts are GBK. Row 0 of each sheet holds the titles, the rows follow in order.
struct TextTable {
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows;
};

// Called with the number of table rows laid out so far, after each row.
using RowsWritten = std::function<void(int rowsDone)>;

// What one worksheet of this format can hold.
constexpr int kXlsMaxRows = 65536;    // the title row included; more rows go on to further sheets
constexpr int kXlsMaxColumns = 256;
constexpr int kXlsMaxTextLength = 32767;   // UTF-16 units per cell
constexpr int kXlsMaxSheetNameLength = 31;

// The "Workbook" stream: globals and the worksheets. Rows beyond the first sheet continue on
// sheets named "<sheetName> (2)", "<sheetName> (3)", ... Empty when the table or a sheet name
// cannot be written in this format (too many columns, a text or name too long).
std::optional<QByteArray> BuildWorkbookStream(const TextTable& table, const std::string& sheetName,
                                              const RowsWritten& rowsWritten = {});

// Builds the stream, wraps it in a compound file and puts it at path (a file-system path).
bool WriteXlsWorkbook(const std::string& path, const TextTable& table, const std::string& sheetName,
                      const RowsWritten& rowsWritten = {});
