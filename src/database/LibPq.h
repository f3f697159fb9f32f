// libpq, opened by its soname the first time a database is used and never linked, so a shop on
// the folder store loads nothing of it. Null when the library is missing or incomplete.
#pragma once

#include <libpq-fe.h>

struct LibPq {
    decltype(&PQconnectStartParams) connectStartParams;
    decltype(&PQconnectPoll) connectPoll;
    decltype(&PQstatus) status;
    decltype(&PQerrorMessage) errorMessage;
    decltype(&PQsocket) socket;
    decltype(&PQfinish) finish;
    decltype(&PQsetnonblocking) setnonblocking;
    decltype(&PQsendQueryParams) sendQueryParams;
    decltype(&PQflush) flush;
    decltype(&PQconsumeInput) consumeInput;
    decltype(&PQisBusy) isBusy;
    decltype(&PQgetResult) getResult;
    decltype(&PQresultStatus) resultStatus;
    decltype(&PQresultErrorMessage) resultErrorMessage;
    decltype(&PQresultErrorField) resultErrorField;
    decltype(&PQntuples) ntuples;
    decltype(&PQgetvalue) getvalue;
    decltype(&PQgetlength) getlength;
    decltype(&PQgetisnull) getisnull;
    decltype(&PQclear) clear;
    decltype(&PQnotifies) notifies;
    decltype(&PQfreemem) freemem;
    decltype(&PQtransactionStatus) transactionStatus;
};

const LibPq* libpq();
