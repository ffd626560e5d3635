/*
 * Sets the shared ODBC test scene: CSampleSet binds TQ_SAMPLE's five columns through field
 * exchange, CWideSet binds a chosen number of text columns, and OdbcTest creates TQ_SAMPLE for
 * each backend before every test, with helpers to count and insert rows.
 */
#pragma once
// A small table with one column of each kind the layer binds without the number type, on each backend.
#include "test_db.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class CSampleSet : public CRecordset {
public:
    using CRecordset::CRecordset;
    CString m_NAME;
    CString m_MEMO;
    TIMESTAMP_STRUCT m_WHEN{};
    CLongBinary m_DATA;
    CString m_OFFSET;  // a reserved word as a column name

    CString GetDefaultSQL() override { return "TQ_SAMPLE"; }
    void DoFieldExchange(CFieldExchange* pFX) override {
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Text(pFX, "NAME", m_NAME, 10);
        RFX_Text(pFX, "MEMO", m_MEMO, 40000);
        RFX_Date(pFX, "WHEN_DONE", m_WHEN);
        RFX_LongBinary(pFX, "DATA", m_DATA);
        RFX_Text(pFX, "OFFSET", m_OFFSET);
    }
};

// Any number of text columns, C0, C1, ...
class CWideSet : public CRecordset {
public:
    CWideSet(CDatabase* db, size_t columns) : CRecordset(db), m_values(columns) {
        // Names are built once here, so each exchange pairs m_names[i] with m_values[i] by index.
        for (size_t i = 0; i < columns; ++i) m_names.push_back("C" + std::to_string(i));
    }
    CString GetDefaultSQL() override { return "TQ_WIDE"; }
    void DoFieldExchange(CFieldExchange* pFX) override {
        for (size_t i = 0; i < m_values.size(); ++i) RFX_Text(pFX, m_names[i].c_str(), m_values[i]);
    }
    std::vector<std::string> m_names;
    std::vector<CString> m_values;
};

class OdbcTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        bool pg = GetParam() == TestBackend::PostgreSQL;
        // PostgreSQL takes BYTEA for the binary column, the other backends BLOB; OFFSET goes
        // through SqlIdentifier to be quoted for the dialect.
        Db().ExecuteSQL(std::string("CREATE TABLE TQ_SAMPLE (NAME VARCHAR(40), MEMO TEXT, WHEN_DONE TIMESTAMP, DATA ") +
                        (pg ? "BYTEA" : "BLOB") + ", " + SqlIdentifier("OFFSET", Db().Dialect()) + " VARCHAR(255))");
    }
    int Count(const std::string& where = {}, std::vector<SqlValue> params = {}) {
        auto rows = Db().QueryColumn("SELECT COUNT(*) FROM TQ_SAMPLE" + (where.empty() ? "" : " WHERE " + where), params);
        // COUNT(*) yields one row, read as its first value.
        return std::stoi(*rows.at(0));
    }
    void Insert(const std::string& name, const std::string& memo = {}) {
        // An empty memo is stored as NULL, so Insert("a") leaves MEMO NULL and is counted by
        // Count("MEMO IS NULL").
        Db().ExecuteSQL("INSERT INTO TQ_SAMPLE (NAME, MEMO) VALUES (?, ?)",
                        {SqlValue::MakeText(name), memo.empty() ? SqlValue::MakeNull() : SqlValue::MakeText(memo)});
    }
};
