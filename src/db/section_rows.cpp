/*
 * Tracks one update section: the locators it wrote, and for each key identity the rows still to
 * hand out. Next uses up a key's rows while Upcoming only looks ahead at them, and both pass over
 * rows written since the key's lookup.
 */
#include "db/section_rows.h"

// Each term adds its column, kind and value, plus the seven parts of a timestamp, with separators
// between them. Filters with the same terms in the same order therefore give the same text; a
// filter that matches nothing is prefixed with "-".
std::string SectionRows::Identity(const CFilter& key) {
    std::string id = key.MatchesNothing() ? "-" : "";
    for (const CFilter::Term& t : key.Terms()) {
        id += t.column + '\x1f' + std::to_string(t.kind) + '\x1f' + t.value + '\x1f';
        if (t.kind == CFilter::Timestamp)
            for (unsigned part : {unsigned(t.ts.year), unsigned(t.ts.month), unsigned(t.ts.day), unsigned(t.ts.hour),
                                  unsigned(t.ts.minute), unsigned(t.ts.second), unsigned(t.ts.fraction)})
                id += std::to_string(part) + ".";
        id += '\x1e';
    }
    return id;
}

SectionRows::Key* SectionRows::Find(const CFilter& key) {
    auto it = m_keys.find(Identity(key));
    return it == m_keys.end() ? nullptr : &it->second;
}

SectionRows::Key& SectionRows::Start(const CFilter& key) { return m_keys[Identity(key)]; }

// Written locators are dropped as they are passed. Once the list runs out it is freed and next is
// reset, so the key hands out nothing more until it is filled again.
bool SectionRows::Next(Key& key, SqlValue& locator) const {
    while (key.next < key.rest.size()) {
        locator = SqlValue::MakeText(std::move(key.rest[key.next++]));
        if (!Has(locator)) return true;
    }
    key.rest.clear();
    key.rest.shrink_to_fit();
    key.next = 0;
    return false;
}

// skip counts only unwritten rows: with rest A, B, C, next 0 and B written, skip 1 returns C.
const std::string* SectionRows::Upcoming(const Key& key, size_t skip) const {
    for (size_t i = key.next; i < key.rest.size(); ++i) {
        if (m_written.count(key.rest[i])) continue;
        if (skip-- == 0) return &key.rest[i];
    }
    return nullptr;
}
