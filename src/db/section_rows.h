#pragma once
// What an update section has done so far: the rows it wrote (by locator) and, for each key it
// looked rows up by, the rows that key found that are still to be taken. Only the section writes
// the table while it runs, and it counts every row it writes, so the rows a key finds later are
// the ones it found first less those written since: no key needs to read a written row twice.
#include "platform/odbc.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class SectionRows {
public:
    // Rows a key keeps in memory; past this many the key is looked up again when they are used.
    static constexpr size_t kQueued = 4096;

    struct Key {
        std::vector<std::string> rest;  // locators after the row first taken, in the stable order
        size_t next = 0;                // the first of them not yet handed out
        bool more = false;              // the key found more rows than it keeps
    };

    void Add(const SqlValue& locator) {
        if (locator.kind != SqlValue::Null) m_written.insert(locator.text);
    }
    bool Has(const SqlValue& locator) const { return m_written.count(locator.text) > 0; }

    // The key's rows when it was looked up before, else null.
    Key* Find(const CFilter& key);
    // Notes a key's first lookup. A key that found exactly one row need not be noted: a later
    // lookup of it passes over that row alone, and most keys of a file are such keys.
    Key& Start(const CFilter& key);
    // The next row the key found that no record wrote since.
    bool Next(Key& key, SqlValue& locator) const;
    // The row Next would hand out after `skip` others, leaving the key as it is; null past its rows.
    const std::string* Upcoming(const Key& key, size_t skip) const;

    // Equal for keys that name the same rows.
    static std::string Identity(const CFilter& key);

private:
    std::unordered_set<std::string> m_written;
    std::unordered_map<std::string, Key> m_keys;
};
