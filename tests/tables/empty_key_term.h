#pragma once
// An update record whose optional key term is empty names the row that is empty there too, never
// a stored row that has a value there: that row stays as it was and the record is added beside it.
//
//   class LinksTest : public EmptyKeyTermTestOf<FileTableTest> {};
//   ExpectEmptyTermKeepsFilledRow<CLinksSet>("LOG_ID", "REMARK",
//       [](const std::string& term, const std::string& other) { return Fields({"W1", term, ...}); });
#include "table_fixture.h"

#include <gmock/gmock.h>

template <class Fixture>
class EmptyKeyTermTestOf : public Fixture {
protected:
    // Writes one record: `term` in the key column under test, `other` in a column outside the key.
    using TermRecord = std::function<RecordWriter(const std::string& term, const std::string& other)>;

    // Stores the record with the term "7", then merges it with the term empty and `other` changed
    // in an update section that keeps the table, then once more, which edits the row the first
    // update added. `otherColumn` is where `other` lands, or null for a table without one.
    template <class Set>
    void ExpectEmptyTermKeepsFilledRow(const char* termColumn, const char* otherColumn, const TermRecord& record,
                                       const std::string& version = "2016.0.2.0") {
        CString& error = this->m_error;
        ASSERT_TRUE(this->template Merge<Set>(version, "INSERT", 1, record("7", "filled"), "[RETAIN]")) << error;
        const std::vector<Row> before = this->template Rows<Set>();
        ASSERT_EQ(before.size(), 1u);
        ASSERT_EQ(before[0].at(termColumn).rfind('7', 0), 0u) << "the term does not land in " << termColumn;
        for (const char* other : {"changed", "changed again"}) {
            SCOPED_TRACE(other);
            ASSERT_TRUE(this->template Merge<Set>(version, "UPDATE", 1, record("", other), "[RETAIN]")) << error;
            const std::vector<Row> after = this->template Rows<Set>();
            ASSERT_EQ(after.size(), 2u) << "the record was not added beside the stored row, or added twice";
            EXPECT_THAT(after, ::testing::Contains(before[0])) << "the stored row was written over";
            for (const Row& r : after) {
                if (r == before[0]) continue;
                EXPECT_THAT(r.at(termColumn), ::testing::AnyOf("<null>", ""));
                if (otherColumn) {
                    EXPECT_EQ(r.at(otherColumn), other);
                }
            }
        }
    }
};

using EmptyKeyTermTest = EmptyKeyTermTestOf<TableTest>;
