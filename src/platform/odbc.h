#pragma once
// Our database layer over the ODBC C API: a connection, bound-parameter statements,
// filters made of terms, and a recordset with field exchange.
#include "platform/odbc/database.h"
#include "platform/odbc/errors.h"
#include "platform/odbc/field_exchange.h"
#include "platform/odbc/filter.h"
#include "platform/odbc/recordset.h"
#include "platform/odbc/row_batch.h"
#include "platform/odbc/statement.h"
#include "platform/odbc/value.h"

class CFixedNumber;
