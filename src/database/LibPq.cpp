// Resolved once; every symbol must be there, or no database is used at all.
#include "LibPq.h"

#include <dlfcn.h>

#ifndef ORVANTO_LIBPQ_LIBRARY
#define ORVANTO_LIBPQ_LIBRARY "libpq.so.5"
#endif

namespace {

template <typename Function>
bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

const LibPq* libpq()
{
    static const LibPq* const loaded = []() -> const LibPq* {
        void* library = dlopen(ORVANTO_LIBPQ_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static LibPq pq;
        const bool all = resolve(library, "PQconnectStartParams", pq.connectStartParams)
            && resolve(library, "PQconnectPoll", pq.connectPoll) && resolve(library, "PQstatus", pq.status)
            && resolve(library, "PQerrorMessage", pq.errorMessage) && resolve(library, "PQsocket", pq.socket)
            && resolve(library, "PQfinish", pq.finish) && resolve(library, "PQsetnonblocking", pq.setnonblocking)
            && resolve(library, "PQsendQueryParams", pq.sendQueryParams) && resolve(library, "PQflush", pq.flush)
            && resolve(library, "PQconsumeInput", pq.consumeInput) && resolve(library, "PQisBusy", pq.isBusy)
            && resolve(library, "PQgetResult", pq.getResult) && resolve(library, "PQresultStatus", pq.resultStatus)
            && resolve(library, "PQresultErrorMessage", pq.resultErrorMessage)
            && resolve(library, "PQresultErrorField", pq.resultErrorField)
            && resolve(library, "PQntuples", pq.ntuples) && resolve(library, "PQgetvalue", pq.getvalue)
            && resolve(library, "PQgetlength", pq.getlength) && resolve(library, "PQgetisnull", pq.getisnull)
            && resolve(library, "PQclear", pq.clear) && resolve(library, "PQnotifies", pq.notifies)
            && resolve(library, "PQfreemem", pq.freemem)
            && resolve(library, "PQtransactionStatus", pq.transactionStatus);
        return all ? &pq : nullptr;
    }();
    return loaded;
}
