#pragma once
// Test pieces for the lithology summary tables (intervals, sub-interval descriptors, sample
// descriptions, detailed lithology): the core section fixture, plus a merge whose set can be
// prepared first (database kind, section alias) and records built from column values.
#include "core_section_fixture.h"

#include <map>

// A record of a set's columns in binding order, each as one string; columns not named are
// written empty. `count` limits the record to its first fields (older layouts).
template <class Set>
RecordWriter ColumnRecord(const std::map<std::string, std::string>& values, size_t count = SIZE_MAX) {
    Set proto;
    std::vector<std::string> fields;
    for (const auto& c : proto.DescribeColumns()) {
        if (fields.size() >= count) break;
        auto it = values.find(c.name);
        fields.push_back(it == values.end() ? std::string() : it->second);
    }
    return Fields(std::move(fields));
}

// Reads one record at a version into a set without a database and answers its key filter.
template <class Set>
std::string KeyText(const RecordWriter& record, const std::string& version = "2016.0.2.0") {
    Set set;
    ReadRecord(set, version, record);
    set.BuildKeyFilter();
    return set.m_strKeyFilter.ToString();
}

class LithSummaryTest : public CoreSectionTest {
protected:
    // Like Merge, with the fresh set handed to `prepare` before the section is read.
    template <class Set, class Prepare>
    bool MergePrepared(Prepare prepare, const std::string& version, const std::string& mode, uint16_t count,
                       const RecordWriter& records, const std::string& deleteStatement = "DELETE",
                       const std::string& sectionName = Set::kTableName) {
        ExportWriter w;
        w.BeginTable(sectionName, deleteStatement, mode, count);
        records(w);
        CArchive ar(w.Bytes());
        ar.ReadCString();  // "[TABLE]"
        ar.ReadCString();  // section name
        Set set(&Db());
        set.m_strVersion = version;
        set.m_strUWI = "W1";
        prepare(set);
        m_error.clear();
        bool ok = set.ImportTable(ar, nullptr, true, &m_error);
        EXPECT_EQ(ar.GetRemaining(), 0u) << "section not read to its end";
        return ok;
    }

    // One column of every row, sorted.
    template <class Set>
    std::vector<std::string> Stored(std::initializer_list<const char*> columns) {
        return Pick(Rows<Set>(), columns);
    }
};
