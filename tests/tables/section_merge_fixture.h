#pragma once
// Runs table sections of a registered table class through the merge on both backends, and reads
// the stored rows back through the same class.
//
//   class SurveyTest : public SectionMergeTest {};
//   ExportWriter w = Section<CDirSurveySet>("INSERT", 1);
//   Fields<CDirSurveySet>(w, {{"UWI", "W1"}, {"ID", "S1"}}, 23);
//   ASSERT_TRUE(Merge<CDirSurveySet>(w, "3.1"));
//   auto set = Fetch<CDirSurveySet>(CFilter().AddText("ID", "S1"));
#include "db/schema.h"
#include "db/table_class.h"
#include "export_writer.h"
#include "recording_msgbox.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using FieldValues = std::map<std::string, std::string>;

// The first `count` columns of a set in binding order, each in its kind's encoding: texts and
// numbers as strings, dates ("YYYY-MM-DD", or all zeros when absent) as timestamps.
template <class Set>
void Fields(ExportWriter& w, const FieldValues& values, size_t count = SIZE_MAX) {
    Set proto;
    const auto& columns = proto.DescribeColumns();
    for (size_t i = 0; i < columns.size() && i < count; ++i) {
        auto it = values.find(columns[i].name);
        const std::string v = it == values.end() ? std::string() : it->second;
        if (columns[i].kind == CFieldExchange::kTimestamp) {
            int y = 0, m = 0, d = 0;
            if (!v.empty()) std::sscanf(v.c_str(), "%d-%d-%d", &y, &m, &d);
            w.Timestamp(ExportWriter::MakeTimestamp(y, m, d));
        } else {
            w.Str(v);
        }
    }
}

// A member's text as a stored row shows it: "<null>" for NULL.
inline std::string Shown(CExtRecordset& set, const CString& text, const void* member) {
    return set.IsFieldNull(member) ? std::string("<null>") : text;
}

class SectionMergeTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        CreateSchema(Db(), false);
    }

    // The section's marker, name and head; the records follow.
    template <class Set>
    static ExportWriter Section(const std::string& mode, uint16_t count, const std::string& deleteStatement = "DELETE") {
        ExportWriter w;
        w.BeginTable(Set::kTableName, deleteStatement, mode, count);
        return w;
    }

    // Merges the section with a fresh set as the archive reader would; the section must be read
    // to its very end, so a record layout that reads a field too many or too few shows.
    template <class Set>
    bool Merge(const ExportWriter& w, const std::string& version) {
        CArchive ar(w.Bytes());
        ar.ReadCString();  // "[TABLE]"
        ar.ReadCString();  // table name
        Set set(&Db());
        set.m_strVersion = version;
        set.m_strUWI = "W1";
        set.m_strDbKind = "MICROSOFT JET";
        m_error.clear();
        bool ok = set.ImportTable(ar, nullptr, true, &m_error);
        EXPECT_EQ(ar.GetRemaining(), 0u) << "section not read to its end";
        return ok;
    }

    // The rows that a filter selects, read through the class (so numbers come back trimmed).
    template <class Set>
    std::unique_ptr<Set> Fetch(const CFilter& filter) {
        auto set = std::make_unique<Set>(&Db());
        set->m_strFilter = filter;
        EXPECT_TRUE(set->Open(CRecordset::snapshot));
        return set;
    }

    size_t Count(const std::string& table) {
        auto v = Db().QueryColumn("SELECT COUNT(*) FROM " + table);
        return v.empty() || !v[0] ? 0 : std::stoul(*v[0]);
    }

    // One column of every row, ordered by another column.
    std::vector<std::string> Column(const std::string& table, const std::string& column, const std::string& orderBy) {
        std::vector<std::string> out;
        for (auto& v : Db().QueryColumn("SELECT " + column + " FROM " + table + " ORDER BY " + orderBy))
            out.push_back(v.value_or("<null>"));
        return out;
    }

    CString m_error;
    ScopedRecordingMessageBox m_boxes;
};

// Reads one record into a set without a database (nothing bound, nothing cut) and builds its key.
template <class Set>
CFilter KeyOf(const FieldValues& values, const std::string& version = "2016.0.2.0") {
    ExportWriter w;
    Fields<Set>(w, values);
    CArchive ar(w.Bytes());
    Set set;
    set.m_strVersion = version;
    set.Serialize(ar);
    EXPECT_EQ(ar.GetRemaining(), 0u);
    set.BuildKeyFilter();
    return set.m_strKeyFilter;
}
