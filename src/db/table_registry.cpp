/*
 * Keeps the table classes in one list sorted by class name: Add fills it, All hands it out, and
 * both lookups scan it for the first match.
 */
#include "db/table_registry.h"

#include <algorithm>

// Defined beside the setup table; naming it here keeps that table's registration in every link.
void LinkSystemSetupTable();

// A function-local static is built on first use, so an Add run during another file's static
// initialization still finds it.
static std::vector<CTableRegistry::Entry>& Entries() {
    static std::vector<CTableRegistry::Entry> entries;
    return entries;
}

bool CTableRegistry::Add(Entry e) {
    auto& all = Entries();
    // lower_bound places a duplicate class name before the entries already under it, so ByClass
    // then finds the newest one.
    auto pos = std::lower_bound(all.begin(), all.end(), e.className,
                                [](const Entry& a, const std::string& name) { return a.className < name; });
    all.insert(pos, std::move(e));
    return true;
}

const std::vector<CTableRegistry::Entry>& CTableRegistry::All() {
    LinkSystemSetupTable();
    return Entries();
}

const CTableRegistry::Entry* CTableRegistry::ByClass(const std::string& className) {
    for (const auto& e : Entries())
        if (e.className == className) return &e;
    return nullptr;
}

const CTableRegistry::Entry* CTableRegistry::ByTable(const std::string& tableName) {
    for (const auto& e : Entries())
        if (e.isTable && e.tableName == tableName) return &e;
    return nullptr;
}
