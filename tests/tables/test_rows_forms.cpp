// The forms a batch of rows can take to the server (each value a parameter, short JSON arrays,
// one JSON text or an array of the table's row type): merged in each, the
// sections of wide and narrow tables leave the very same rows, inserted and edited, on both
// backends, whichever form the dialect would pick.
#include "table_fixture.h"

#include "db/table_registry.h"

#include <algorithm>
#include <optional>

namespace {

const char* const kVersion = "2016.0.2.0";
constexpr uint16_t kRows = 150;

// Values that every form must carry exactly: quotes, backslashes, control characters, a
// character of the code page beyond ASCII, numbers whose text is not the number's shortest,
// empty numbers (NULL) and dates with a fraction.
std::string TextOf(size_t c, int r, int generation) {
    static const char* const odd[] = {"a\"b", "c\\d", "t\tn\nr\r", "\xc3\xa9t\xc3\xa9", "[1,2]", "null", "'q'"};
    if (r % 5 == 0) return odd[(c + static_cast<size_t>(r)) % 7];
    return "t" + std::to_string(c) + "-" + std::to_string(r) + (generation ? "n" : "");
}

std::string NumberOf(size_t c, int r, int generation) {
    static const char* const odd[] = {"0012.50", "-0.0", "1e3", "", "3.14159265358979", "7"};
    if (r % 4 == 0) return odd[(c + static_cast<size_t>(r)) % 6];
    return std::to_string(r % 100 + generation) + "." + std::to_string(c % 9 + 1);
}

class RowsFormsTest : public TableTest {
protected:
    // A section of `count` records of the table from record `first`, keyed by their number.
    ExportWriter Section(CExtRecordset& shape, const std::string& mode, int generation, int first = 0,
                         uint16_t count = kRows) {
        const auto columns = shape.DescribeColumns();
        const auto key = KeyColumns(shape);
        ExportWriter w;
        w.BeginTable(shape.GetDefaultSQL(), "DELETE", mode, count);
        for (int r = first; r < first + count; ++r) {
            for (size_t c = 0; c < columns.size(); ++c) {
                const auto& col = columns[c];
                const bool isKey = std::find(key.begin(), key.end(), col.name) != key.end();
                if (col.kind == CFieldExchange::kTimestamp) {
                    w.Timestamp({static_cast<SQLSMALLINT>(2020 - generation), static_cast<SQLUSMALLINT>(1 + r % 12),
                                 static_cast<SQLUSMALLINT>(1 + r % 28), 13, 45, 30,
                                 static_cast<SQLUINTEGER>(r % 3) * 123000000u});
                } else if (col.kind == CFieldExchange::kLongBinary) {
                    std::vector<unsigned char> bytes(64 + static_cast<size_t>(r));
                    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + r + generation);
                    w.LongBinary(bytes);
                } else if (col.name == "UWI") {
                    w.Str(shape.GetDefaultSQL() == "TQ_WELL" ? "W" + std::to_string(r) : "W1");
                } else if (isKey) {
                    w.Str(col.kind == CFieldExchange::kText ? "K" + std::to_string(r) : std::to_string(r));
                } else if (col.kind == CFieldExchange::kText) {
                    w.Str(TextOf(c, r, generation));
                } else {
                    w.Num(NumberOf(c, r, generation));
                }
            }
        }
        return w;
    }

    // Every stored value with its storage class (SQLite) or as the server prints it, sorted.
    std::vector<std::optional<std::string>> Stored(CExtRecordset& shape) {
        const bool pg = GetParam() == TestBackend::PostgreSQL;
        std::string row = "''";
        for (const auto& c : shape.DescribeColumns()) {
            const std::string id = SqlIdentifier(c.name, Db().Dialect());
            row += " || '|' || " + (pg ? "COALESCE(CAST(" + id + " AS TEXT), '<null>')"
                                       : "typeof(" + id + ") || ':' || quote(" + id + ")");
        }
        auto rows = Db().QueryColumn("SELECT " + row + " FROM " + shape.GetDefaultSQL());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::unique_ptr<CExtRecordset> SetOf(const std::string& table) {
        for (const auto& e : CTableRegistry::All())
            if (e.isTable && e.tableName == table) return e.create(&Db());
        ADD_FAILURE() << "no class for " << table;
        return nullptr;
    }
};

// A wide table of texts, numbers and dates; a narrow one; one with a long binary.
const std::vector<std::pair<const char*, std::optional<RowsForm>>> kForms = {
    {"the dialect's", std::nullopt},  {"parameters", RowsForm::Parameters}, {"packed", RowsForm::Packed},
    {"text", RowsForm::Text}, {"arrays", RowsForm::Arrays}};
const char* const kTables[] = {"TQ_WELL", "TQ_MUD_TYPE", "TQ_DIGITAL_CURVE"};

TEST_P(RowsFormsTest, EveryFormStoresTheSameRowsInsertedAndEdited) {
    for (const char* table : kTables) {
        SCOPED_TRACE(table);
        const auto shape = SetOf(table);
        ASSERT_TRUE(shape);
        const ExportWriter inserted = Section(*shape, "INSERT", 0), edited = Section(*shape, "UPDATE", 1);
        std::vector<std::optional<std::string>> afterInsert, afterEdit;
        for (const auto& [name, form] : kForms) {
            SCOPED_TRACE(name);
            Db().ExecuteSQL("DELETE FROM " + shape->GetDefaultSQL());
            Db().SetRowsForm(form);
            auto set = SetOf(table);
            ASSERT_TRUE(MergeSection(*set, kVersion, inserted)) << m_error;
            const auto insertedRows = Stored(*shape);
            ASSERT_EQ(insertedRows.size(), kRows);
            set = SetOf(table);
            ASSERT_TRUE(MergeSection(*set, kVersion, edited)) << m_error;
            const auto editedRows = Stored(*shape);
            Db().SetRowsForm(std::nullopt);
            // Every record found its row: none was added.
            ASSERT_EQ(editedRows.size(), kRows);
            EXPECT_NE(editedRows, insertedRows);
            if (afterInsert.empty()) {
                afterInsert = insertedRows;
                afterEdit = editedRows;
                continue;
            }
            EXPECT_EQ(insertedRows, afterInsert);
            EXPECT_EQ(editedRows, afterEdit);
        }
    }
}

// A partial update section: it edits the second half of the stored records and adds records
// enough to fill batches of their own. In every form the rows it does not carry stay as they were,
// each edited record edits its row, and the added ones are added.
TEST_P(RowsFormsTest, APartialUpdateKeepsTheRowsItDoesNotCarryInEveryForm) {
    constexpr uint16_t kKept = kRows / 2, kAdded = 40;
    for (const char* table : kTables) {
        SCOPED_TRACE(table);
        const auto shape = SetOf(table);
        ASSERT_TRUE(shape);
        const ExportWriter inserted = Section(*shape, "INSERT", 0),
                           partial = Section(*shape, "UPDATE", 1, kKept, kRows - kKept + kAdded);
        // The rows of the records the update does not carry, as the insert stores them.
        Db().ExecuteSQL("DELETE FROM " + shape->GetDefaultSQL());
        ASSERT_TRUE(MergeSection(*SetOf(table), kVersion, Section(*shape, "INSERT", 0, 0, kKept))) << m_error;
        const auto kept = Stored(*shape);
        ASSERT_EQ(kept.size(), kKept);
        std::vector<std::optional<std::string>> first;
        for (const auto& [name, form] : kForms) {
            SCOPED_TRACE(name);
            Db().ExecuteSQL("DELETE FROM " + shape->GetDefaultSQL());
            Db().SetRowsForm(form);
            ASSERT_TRUE(MergeSection(*SetOf(table), kVersion, inserted)) << m_error;
            ASSERT_TRUE(MergeSection(*SetOf(table), kVersion, partial)) << m_error;
            Db().SetRowsForm(std::nullopt);
            const auto rows = Stored(*shape);
            EXPECT_EQ(rows.size(), kRows + kAdded);
            EXPECT_TRUE(std::includes(rows.begin(), rows.end(), kept.begin(), kept.end()));
            if (first.empty())
                first = rows;
            else
                EXPECT_EQ(rows, first);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RowsFormsTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
