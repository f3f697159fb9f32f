// Resolved once; every symbol must be there, or no database is used at all.
#include "LibPq.h"

#include "LazyLibrary.h"

#ifndef ORVANTO_LIBPQ_LIBRARY
// Default soname, used unless the build defines ORVANTO_LIBPQ_LIBRARY to another name or path.
#define ORVANTO_LIBPQ_LIBRARY "libpq.so.5"
#endif

const LibPq* libpq()
{
    // A function-local static, so resolution happens on the first call only and C++ initialises it
    // once even with concurrent first calls. The && chain stops at the first symbol that is
    // missing.
    static const LazyLibrary<LibPq> library(ORVANTO_LIBPQ_LIBRARY, [](LibrarySymbols& s, LibPq& pq) {
        return s.resolve("PQconnectStartParams", pq.connectStartParams)
            && s.resolve("PQconnectPoll", pq.connectPoll) && s.resolve("PQstatus", pq.status)
            && s.resolve("PQerrorMessage", pq.errorMessage) && s.resolve("PQsocket", pq.socket)
            && s.resolve("PQfinish", pq.finish) && s.resolve("PQsetnonblocking", pq.setnonblocking)
            && s.resolve("PQsendQueryParams", pq.sendQueryParams) && s.resolve("PQflush", pq.flush)
            && s.resolve("PQconsumeInput", pq.consumeInput) && s.resolve("PQisBusy", pq.isBusy)
            && s.resolve("PQgetResult", pq.getResult) && s.resolve("PQresultStatus", pq.resultStatus)
            && s.resolve("PQresultErrorMessage", pq.resultErrorMessage)
            && s.resolve("PQresultErrorField", pq.resultErrorField)
            && s.resolve("PQntuples", pq.ntuples) && s.resolve("PQgetvalue", pq.getvalue)
            && s.resolve("PQgetlength", pq.getlength) && s.resolve("PQgetisnull", pq.getisnull)
            && s.resolve("PQclear", pq.clear) && s.resolve("PQnotifies", pq.notifies)
            && s.resolve("PQfreemem", pq.freemem)
            && s.resolve("PQtransactionStatus", pq.transactionStatus);
    });
    // Null when the library or any one of the symbols was not found.
    return library.get();
}
