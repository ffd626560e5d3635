#include "db/key_batch.h"

#include <map>

void KeyBatch::Read(CExtRecordset& rs, CArchive& ar, unsigned records, SectionRows& rows) {
    m_keys.clear();
    rs.DropKept();
    const uint64_t start = ar.GetPosition();
    std::vector<CFilter>& keys = m_records;
    keys.clear();
    keys.reserve(records);
    for (unsigned n = 0; n < records; ++n) {
        const uint64_t at = ar.GetPosition();
        try {
            rs.Serialize(ar);
        } catch (...) {
            break;
        }
        // One that reads nothing ends the section when its turn comes, unread here.
        if (ar.GetPosition() == at) break;
        rs.BuildKeyFilter();
        keys.push_back(rs.m_strKeyFilter);
    }
    ar.Seek(start);

    // Each key once, grouped by the shape of its terms; how many records may take one of its rows.
    std::map<std::string, std::vector<const CFilter*>> shapes;
    std::unordered_map<std::string, size_t> wanted;
    for (const CFilter& key : keys) {
        if (key.IsEmpty() || key.MatchesNothing() || rows.Find(key)) continue;
        if (wanted[SectionRows::Identity(key)]++ == 0) shapes[key.Shape()].push_back(&key);
    }
    // Records of keys looked up before take those keys' next rows by their locators: such rows
    // are read together too.
    std::unordered_map<const SectionRows::Key*, size_t> taking;
    std::vector<std::string> upcoming;
    for (const CFilter& key : keys) {
        if (key.IsEmpty() || key.MatchesNothing()) continue;
        if (const SectionRows::Key* noted = rows.Find(key))
            if (const std::string* next = rows.Upcoming(*noted, taking[noted]++)) upcoming.push_back(*next);
    }
    rs.KeepRows(upcoming, m_values);
    for (const auto& [shape, group] : shapes) {
        std::vector<std::string> ids;
        for (const CFilter* key : group) ids.push_back(SectionRows::Identity(*key));
        std::vector<Rows*> found;
        for (const std::string& id : ids) found.push_back(&m_keys[id]);
        bool together = rs.LookUpKeys(group, [&](size_t k, const SqlValue& locator) {
            Rows& key = *found[k];
            if (key.more || key.locators.size() == SectionRows::kQueued) {
                key.more = true;
                return false;
            }
            key.locators.push_back(locator.text);
            return key.locators.size() <= wanted[ids[k]];
        }, m_values);
        // Keys of this shape are looked up one at a time.
        if (!together)
            for (const std::string& id : ids) m_keys.erase(id);
    }
    // The lookups are done: the edits of the records before go on their way while these records
    // are read and written.
    rs.SendEditsAhead();
}

KeyBatch::Found KeyBatch::Take(CExtRecordset& rs, SectionRows& rows) {
    const CFilter& filter = rs.m_strKeyFilter;
    auto it = m_keys.find(SectionRows::Identity(filter));
    if (it == m_keys.end()) return Found::Unknown;
    // The entry stays for the batch's later records of the key: they find its rows written.
    const Rows& found = it->second;
    size_t i = 0;
    for (; i < found.locators.size(); ++i) {
        const SqlValue locator = SqlValue::MakeText(found.locators[i]);
        if (!rows.Has(locator) && (rs.OpenKept(locator) || rs.OpenAt(locator))) break;
    }
    if (i == found.locators.size()) {
        if (found.more) return Found::Unknown;
        // Records of this key are added from now on: note it, so that they look it up no more.
        rows.Start(filter).more = false;
        return Found::None;
    }
    std::vector<std::string> rest(found.locators.begin() + static_cast<std::ptrdiff_t>(i) + 1, found.locators.end());
    if (found.more || !rest.empty()) {
        SectionRows::Key& key = rows.Start(filter);
        key.rest = std::move(rest);
        key.next = 0;
        key.more = found.more;
    }
    return Found::Row;
}
