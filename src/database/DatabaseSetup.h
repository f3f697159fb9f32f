// What the database settings window decides: where the shop is kept (the folder or a
// PostgreSQL database), whether a connection works, and what goes into orvanto.ini.
// Invariants: a connection carrying a password is neither tried nor saved; trying a connection
// creates nothing in the database; saving keeps every other setting of the file and takes
// effect only when the program starts again. Texts are GBK; connections and names are UTF-8.
#pragma once

#include "PgSession.h"
#include "ShopSettings.h"

#include <string>

struct ConnectionTest {
    bool ok = false;
    std::string text; // GBK: what was found, or why it failed (the server's own reason included)
};

// Connects as a till would and looks at the shop's tables. Blocking: ends within the connect
// and statement limits; run it off the window thread.
ConnectionTest TestConnection(const std::string& connection,
                              int connectTimeoutSeconds = PgSettings{}.connectTimeoutSeconds);

class DatabaseSetup {
public:
    enum class Choice { Folder, Database };

    // Reads the run directory's settings (UTF-8 path) once, for the window to start from.
    explicit DatabaseSetup(std::string runDirectory);

    Choice choice() const { return read_.settings.usesDatabase() ? Choice::Database : Choice::Folder; }
    const std::string& connection() const { return read_.settings.connection; }
    const std::string& till() const { return read_.settings.till; }
    // Why the file as it stands was not used (GBK), or empty.
    const std::string& readProblem() const { return read_.problem; }

    // Why this connection cannot be tried or saved (GBK), or empty.
    static std::string ConnectionProblem(const std::string& connection);

    // Writes the choice into orvanto.ini over what the file holds now; the folder clears the
    // connection. Nothing is created when nothing is set.
    StoreResult<> save(Choice choice, const std::string& connection, const std::string& till) const;
    // What the user is told after a save (GBK).
    static std::string SavedText();

private:
    std::string runDirectory_;
    ShopSettingsRead read_;
};
