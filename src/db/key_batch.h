#pragma once
// The keys of the records an update section reads next, looked up with one statement per shape of
// key instead of one per record: for each key its rows' locators in the stable order, and the
// values of as many of them as the batch's records of the key may take.
#include "db/ext_recordset.h"
#include "db/section_rows.h"

#include <string>
#include <unordered_map>
#include <vector>

class KeyBatch {
public:
    // Records read ahead at a time.
    static constexpr unsigned kRecords = 64;
    enum class Found { Row, None, Unknown };

    // Reads the keys of up to `records` records from the stream's position, which it keeps, and
    // looks up those of them `rows` knows nothing of. A record that cannot be read, or reads
    // nothing, ends the batch early: it fails, or ends the section, when its turn comes.
    void Read(CExtRecordset& rs, CArchive& ar, unsigned records, SectionRows& rows);
    // For the key of the record just read, as a first lookup of it would: makes current its first
    // row that no record of the section wrote and notes the rest in `rows` (Row), or notes that it
    // has none (None). Unknown: the batch did not look the key up, or more rows remain than it read.
    Found Take(CExtRecordset& rs, SectionRows& rows);
    // The key of the batch's record at `index` (from 0) as read ahead; null past those read.
    const CFilter* KeyOf(unsigned index) const { return index < m_records.size() ? &m_records[index] : nullptr; }
    // Rows are found by their locators alone until a record needs a stored row's values (it
    // leaves a column out): from the next batch on they are read with their keys.
    void ReadValues() { m_values = true; }

private:
    struct Rows {
        std::vector<std::string> locators;
        bool more = false;  // the key has more rows than it keeps
    };
    std::vector<CFilter> m_records;  // each record's key, in the stream's order
    std::unordered_map<std::string, Rows> m_keys;
    bool m_values = false;
};
