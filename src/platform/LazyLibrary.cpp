// RTLD_LOCAL keeps the library's names out of the lookups of everything loaded later.
#include "LazyLibrary.h"

#include <dlfcn.h>

void* openSharedLibrary(const char* soname, std::string& error)
{
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* message = dlerror();
        error = message ? message : "the library could not be opened";
    }
    return handle;
}

void* LibrarySymbols::lookup(const char* name)
{
    void* symbol = dlsym(handle_, name);
    if (!symbol && missing_.empty())
        missing_ = name;
    return symbol;
}
