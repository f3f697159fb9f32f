// The small settings file beside the shop's data: which database holds the shop, and this
// till's name. Invariants: the file exists only once something was set; it never holds a
// password (libpq keeps those in ~/.pgpass, PGPASSFILE or a service file); it is replaced in
// one step; a file we cannot read means "no database" with a reason, never a crash.
//
// Format of "orvanto.ini", INI-style UTF-8 text (values raw, not QSettings' quoted escapes):
//     [database]
//     connection=host=shop dbname=orvanto sslmode=require
//     till=前台一号
// One "key=value" per line; the value is everything after the first '=' up to the line end,
// taken as written (no quoting, no escapes) less blanks at either end, so a value never holds
// a line break or another control character. Blank lines, lines starting with ';' or '#', and section lines are skipped;
// keys we do not know are kept as they are when the file is saved again.
#pragma once

#include "ShopStore.h"

#include <string>
#include <utility>
#include <vector>

struct ShopSettings {
    // A libpq connection string, URI or service name (UTF-8); empty: the folder holds the shop.
    std::string connection;
    // This till's name (UTF-8), recorded with its sales.
    std::string till;
    // Lines of keys this version does not know, kept for a newer one.
    std::vector<std::pair<std::string, std::string>> others;

    bool usesDatabase() const { return !connection.empty(); }
    // A further setting by its key (UTF-8), empty when not set; setting it empty removes it, so
    // a feature switched back off leaves no trace in the file.
    std::string option(const std::string& key) const;
    void setOption(const std::string& key, const std::string& value);
    bool empty() const { return connection.empty() && till.empty() && others.empty(); }
};

struct ShopSettingsRead {
    ShopSettings settings;
    // Why the file was not used as it stands (GBK); empty when it was, or when there is none.
    // With a reason the connection is always empty: the shop stays in the folder.
    std::string problem;
};

namespace ShopSettingsFile {

inline constexpr const char* kFileName = "orvanto.ini";

// The file's path in a run directory (UTF-8, no trailing slash).
std::string PathIn(const std::string& runDirectory);

// Reads the run directory's settings; no file gives empty settings and no problem. Creates nothing.
ShopSettingsRead Read(const std::string& runDirectory);

// Writes the settings, replacing the file in one step. Empty settings where no file is create
// none; over an existing file they are written (the file stays, so clearing is remembered).
// Refused, with nothing written, when a value cannot be kept (ConnectionProblem, TillProblem).
StoreResult<> Write(const std::string& runDirectory, const ShopSettings& settings);

// Why a connection cannot be kept (GBK), or empty: a password in it, or a value on several lines.
std::string ConnectionProblem(const std::string& connection);
// Why a till name cannot be kept (GBK), or empty: not UTF-8, or holding control characters.
std::string TillProblem(const std::string& till);

// The refusal of a connection carrying a password, telling where passwords belong (GBK).
std::string PasswordRefusedText();

} // namespace ShopSettingsFile
