#pragma once
// Every table class, by class name and by table name.
#include "platform/odbc.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CExtRecordset;

class CTableRegistry {
public:
    struct Entry {
        std::string className;
        std::string tableName;
        bool isTable;  // false: a helper set over a query, not a table of its own
        std::function<std::unique_ptr<CExtRecordset>(CDatabase*)> create;
    };
    static bool Add(Entry e);
    static const std::vector<Entry>& All();
    static const Entry* ByClass(const std::string& className);
    // The table class of a table (helper sets are not found here).
    static const Entry* ByTable(const std::string& tableName);
};
