// A shared library opened by its soname the first time it is needed, never linked, so a program
// that does not need it loads nothing of it. Invariant: the library is opened and its table filled
// at most once per process, whichever thread asks first; afterwards the table is only read.
#pragma once

#include <mutex>
#include <string>

// dlopen of `soname` (nullptr: the process itself); null with the loader's message in `error`.
void* openSharedLibrary(const char* soname, std::string& error);

// Resolves names in one opened library into a table of function pointers.
class LibrarySymbols {
public:
    explicit LibrarySymbols(void* handle) : handle_(handle) {}

    // Fills `function`; false leaves it null and remembers the first name that was missing.
    template <typename Function>
    bool resolve(const char* name, Function& function)
    {
        function = reinterpret_cast<Function>(lookup(name));
        return function != nullptr;
    }
    bool complete() const { return missing_.empty(); }
    const std::string& firstMissing() const { return missing_; }

private:
    void* lookup(const char* name);

    void* handle_;
    std::string missing_;
};

// Table: a struct of function pointers. bind() resolves all of them and may set the library up;
// it returns false to refuse the library (a missing symbol, a failed set-up).
template <typename Table>
class LazyLibrary {
public:
    using Bind = bool (*)(LibrarySymbols& symbols, Table& table);

    // soname: nullptr looks among the libraries the process has loaded already.
    LazyLibrary(const char* soname, Bind bind) : soname_(soname), bind_(bind) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Opens the library on the first call; null when it is missing or bind() refused it.
    const Table* get() const
    {
        std::call_once(once_, [this] { load(); });
        return loaded_ ? &table_ : nullptr;
    }
    // Why get() gives null: the loader's message or the first missing symbol. Empty after a load.
    const std::string& error() const
    {
        get();
        return error_;
    }

private:
    void load() const
    {
        void* handle = openSharedLibrary(soname_, error_);
        if (!handle)
            return;
        LibrarySymbols symbols(handle);
        loaded_ = bind_(symbols, table_);
        if (!loaded_)
            error_ = symbols.complete() ? "the library could not be set up" : "missing symbol " + symbols.firstMissing();
    }

    const char* soname_;
    Bind bind_;
    mutable std::once_flag once_;
    mutable Table table_{};
    mutable bool loaded_ = false;
    mutable std::string error_;
};
