// Rows of several keys read with one statement: the same rows, in the same order, with the same
// values as a lookup of each key on its own.
#include "odbc_fixture.h"

#include <map>

namespace {

// A table with a number column, for keys whose values are numbers (the number bindings live
// above this layer: the set reads the text column alone).
class CAmountSet : public CRecordset {
public:
    using CRecordset::CRecordset;
    // CODE is the only field exchanged; AMOUNT is never read into a member, yet filters can still
    // name it, since a filter names a column rather than a field.
    CString m_CODE;
    CString GetDefaultSQL() override { return "TQ_AMOUNT"; }
    // Marks the RFX calls after it as output columns read from each row; 20 is the bound width,
    // the same as the VARCHAR(20) of TQ_AMOUNT made in NumberKeysCompareAsNumberParametersDo.
    void DoFieldExchange(CFieldExchange* pFX) override {
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Text(pFX, "CODE", m_CODE, 20);
    }
};

using KeyRows = std::map<size_t, std::vector<std::string>>;  // key index -> locators in order

// Two ways of finding the rows of a list of keys: one query per key, or one LookUpKeys call on an
// open set. Both fill a KeyRows map, and the tests compare the two maps whole.
class KeyLookupTest : public OdbcTest {
protected:
    // Each key's rows as a query of the key alone reads them, in the stable order.
    template <class Set>
    KeyRows OneAtATime(const std::vector<CFilter>& keys) {
        // An entry appears only through push_back, so a key that finds no row has no entry at all
        // rather than an empty vector; Together fills the map the same way, which lets EXPECT_EQ
        // compare them.
        KeyRows rows;
        for (size_t k = 0; k < keys.size(); ++k) {
            // A fresh set for each key, so every lookup runs on its own with nothing carried over
            // from the key before.
            Set set(&Db());
            set.m_strFilter = keys[k];
            // With several rows to one key, the vectors compare element by element, so both ways
            // must give the same fixed order.
            set.m_bStableOrder = true;
            set.Open();
            // Each row is recorded by its locator text, so the comparison checks which rows were
            // found and in what order.
            for (; !set.IsEOF(); set.MoveNext()) rows[k].push_back(set.Locator().text);
        }
        return rows;
    }
    // The same keys looked up together on an open set; false when they cannot be.
    // With `values` false the rows' locators alone are read.
    template <class Set>
    bool Together(Set& set, const std::vector<CFilter>& keys, KeyRows& rows, bool values = true) {
        // LookUpKeys takes pointers into keys, which stays alive for the whole call as a reference
        // parameter.
        std::vector<const CFilter*> pointers;
        for (const CFilter& key : keys) pointers.push_back(&key);
        return set.LookUpKeys(
            pointers,
            [&](size_t k, const SqlValue& locator) {
                rows[k].push_back(locator.text);
                return true;
            },
            values);
    }
    // Opens its own set and expects LookUpKeys to succeed, so a false return fails the test
    // instead of quietly giving a partial map.
    template <class Set>
    KeyRows Together(const std::vector<CFilter>& keys, bool values = true) {
        Set set(&Db());
        // A filter that matches nothing: the set's own query reads no rows, so every row heard
        // comes from LookUpKeys.
        set.m_strFilter = CFilter::None();
        set.Open();
        KeyRows rows;
        EXPECT_TRUE(Together(set, keys, rows, values));
        return rows;
    }
};

TEST_P(KeyLookupTest, EachKeyFindsTheRowsItFindsAlone) {
    // Quote, backslash, double quote, tab, multi-byte UTF-8, empty text, and a text that would
    // widen a WHERE clause if it were spliced in unquoted: each must match only as a literal
    // value.
    const std::vector<std::string> names = {"O'Brien", "back\\slash", "qu\"ote", "tab\there", "\xC3\xA9t\xC3\xA9",
                                            "plain", "", "0 OR 1=1"};
    for (const std::string& name : names) Insert(name, "first");
    for (const char* memo : {"c", "a", "b"}) Insert("plain", memo);  // one key, several rows, stored out of order
    // The NULL name is found by case 1, together with the empty name inserted above.
    Db().ExecuteSQL("INSERT INTO TQ_SAMPLE (NAME) VALUES (NULL)");

    struct Case {
        const char* name;
        std::vector<CFilter> keys;
    };
    std::vector<Case> cases(3);
    cases[0].name = "texts that need escaping, a key twice, a key of no row";
    // The empty name is left to case 1; "plain" is already among these keys, so the push below
    // gives a key twice.
    for (const std::string& name : names)
        if (!name.empty()) cases[0].keys.push_back(CFilter().AddText("NAME", name));
    // A duplicate key gets its own index, so plain's four rows are heard under both indices.
    cases[0].keys.push_back(CFilter().AddText("NAME", "plain"));
    // No row has this name, so neither map may have an entry for its index.
    cases[0].keys.push_back(CFilter().AddText("NAME", "nobody"));
    cases[1].name = "an empty value finds the NULL and the empty text";
    cases[1].keys.push_back(CFilter().AddText("NAME", ""));
    cases[2].name = "two terms, one a reserved word";
    cases[2].keys.push_back(CFilter().AddText("NAME", "plain").AddText("MEMO", "b"));
    cases[2].keys.push_back(CFilter().AddText("NAME", "O'Brien").AddText("MEMO", "first"));
    cases[2].keys.push_back(CFilter().AddText("NAME", "plain").AddText("OFFSET", "1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyRows alone = OneAtATime<CSampleSet>(c.keys);
        // Guards against both ways agreeing only because both found nothing.
        ASSERT_FALSE(alone.empty());
        EXPECT_EQ(Together<CSampleSet>(c.keys), alone);
        EXPECT_EQ(Together<CSampleSet>(c.keys, false), alone) << "locators alone";
    }
    // The several rows of one key come in the stable order, not as stored.
    CFilter plain = CFilter().AddText("NAME", "plain");
    // Four rows: the one with memo "first" from the names loop and the three added out of order.
    ASSERT_EQ(OneAtATime<CSampleSet>({plain}).at(0).size(), 4u);
    CSampleSet set(&Db());
    set.m_strFilter = plain;
    set.m_bStableOrder = true;
    set.Open();
    std::vector<std::string> memos;
    for (; !set.IsEOF(); set.MoveNext()) memos.push_back(set.m_MEMO);
    // They were stored as first, c, a, b, so this order shows a sort rather than the storage
    // order.
    EXPECT_EQ(memos, (std::vector<std::string>{"a", "b", "c", "first"}));
}

TEST_P(KeyLookupTest, NumberKeysCompareAsNumberParametersDo) {
    Db().ExecuteSQL("CREATE TABLE TQ_AMOUNT (CODE VARCHAR(20), AMOUNT NUMERIC)");
    // The codes "1.50" and "2" look like the number keys, so a lookup comparing texts, or matching
    // CODE, would find other rows than the ones expected here.
    for (auto [code, amount] : {std::pair{"a", "1.5"}, {"b", "2"}, {"1.50", "3"}, {"2", "4"}, {"c", "-0.25"}})
        Db().ExecuteSQL("INSERT INTO TQ_AMOUNT (CODE, AMOUNT) VALUES (?, ?)",
                        {SqlValue::MakeText(code), SqlValue::MakeNumber(amount)});
    std::vector<CFilter> amounts;
    // "1.50" finds 1.5 and "2.0" finds 2 only when compared as numbers; "-.25" should find -0.25,
    // and "7" finds no row.
    for (const char* value : {"1.50", "2.0", "2", "-.25", "7"}) amounts.push_back(CFilter().AddNumber("AMOUNT", value));
    const KeyRows alone = OneAtATime<CAmountSet>(amounts);
    // One row each for "1.50" and "2.0" proves that the single-key path compares these as numbers.
    EXPECT_EQ(alone.at(0).size(), 1u);
    EXPECT_EQ(alone.at(1).size(), 1u);
    EXPECT_EQ(Together<CAmountSet>(amounts), alone);
    EXPECT_EQ(Together<CAmountSet>(amounts, false), alone);

    // A number quoted like a text, beside a text.
    std::vector<CFilter> codes = {CFilter().AddText("CODE", "a").AddNumberText("AMOUNT", "1.5"),
                                  CFilter().AddText("CODE", "2").AddNumberText("AMOUNT", "4.000")};
    // "4.000" against a stored 4 for code "2": the quoted number must compare the same way in both
    // paths.
    EXPECT_EQ(Together<CAmountSet>(codes), OneAtATime<CAmountSet>(codes));
}

TEST_P(KeyLookupTest, KeptRowsAreReadAsTheirLocatorReadsThemAndHandedOutOnce) {
    std::vector<unsigned char> bytes(5000);
    // i*13 cut to a byte gives bytes that vary and include zero, so a blob read short or reordered
    // would show.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 13);
    // A 3000-character memo ending in a double quote, backslash and newline, plus a timestamp and
    // a blob, so reading the kept row back must preserve every value kind.
    Db().ExecuteSQL("INSERT INTO TQ_SAMPLE (NAME, MEMO, WHEN_DONE, DATA) VALUES (?, ?, ?, ?)",
                    {SqlValue::MakeText("w"), SqlValue::MakeText(std::string(3000, 'm') + "\"\\\n"),
                     SqlValue::MakeTimestamp({2021, 3, 4, 5, 6, 7, 0}), SqlValue::MakeBinary(bytes)});
    Insert("w", "second");
    Insert("skipped", "x");

    CSampleSet set(&Db());
    set.m_strFilter = CFilter::None();
    set.Open();
    // The skipped row's locator is read by a set of its own, closed at the end of the block before
    // any lookup.
    std::string skipped;
    {
        CSampleSet alone(&Db());
        alone.m_strFilter.AddText("NAME", "skipped");
        alone.Open();
        skipped = alone.Locator().text;
    }
    set.SkipRows([&](const SqlValue& locator) { return locator.text == skipped; });
    std::vector<CFilter> keys = {CFilter().AddText("NAME", "w"), CFilter().AddText("NAME", "skipped")};
    KeyRows heard;
    ASSERT_TRUE(Together(set, keys, heard));
    EXPECT_EQ(heard.count(1), 0u) << "a row the set passes over is not heard";
    ASSERT_EQ(heard[0].size(), 2u);

    // Each kept row is compared with the same row opened directly by its locator.
    for (const std::string& locator : heard[0]) {
        CSampleSet direct(&Db());
        direct.m_strFilter = CFilter::None();
        direct.Open();
        ASSERT_TRUE(direct.OpenAt(SqlValue::MakeText(locator)));
        ASSERT_TRUE(set.OpenKept(SqlValue::MakeText(locator)));
        EXPECT_FALSE(set.IsEOF());
        EXPECT_EQ(set.Locator().text, locator);
        EXPECT_EQ(set.m_NAME, direct.m_NAME);
        EXPECT_EQ(set.m_MEMO, direct.m_MEMO);
        EXPECT_EQ(set.m_WHEN.year, direct.m_WHEN.year);
        EXPECT_EQ(set.m_WHEN.second, direct.m_WHEN.second);
        // m_hData is the full byte vector, so this compares all 5000 bytes, not just the length.
        EXPECT_EQ(set.m_DATA.m_hData, direct.m_DATA.m_hData);
        EXPECT_EQ(set.IsFieldNull(&set.m_DATA), direct.IsFieldNull(&direct.m_DATA));
        EXPECT_EQ(set.IsFieldNull(&set.m_OFFSET), direct.IsFieldNull(&direct.m_OFFSET));
        // The row is current as a found row is: it can be edited.
        set.Edit();
        set.m_OFFSET = "9";
        set.Update();
        // A kept row is handed out once: a second OpenKept for the same locator returns false.
        EXPECT_FALSE(set.OpenKept(SqlValue::MakeText(locator))) << "handed out twice";
    }
    set.Close();
    // OFFSET is quoted for the current dialect because it is a reserved word.
    const std::string offset = SqlIdentifier("OFFSET", Db().Dialect());
    EXPECT_EQ(Count(offset + " = '9'"), 2);
    // Only the first "w" row had a date and data, so one match here shows the edit kept those
    // values rather than writing NULLs.
    EXPECT_EQ(Count(offset + " = '9' AND WHEN_DONE IS NOT NULL AND DATA IS NOT NULL"), 1) << "the edits kept the values";
}

// Rows kept without their values: found as they are with them, current without touching the
// fields, and read on demand.
TEST_P(KeyLookupTest, RowsKeptWithoutValuesLeaveTheFieldsUntilTheRowIsRead) {
    Insert("w", "first");
    Insert("w", "second");
    Insert("v", "third");
    CSampleSet set(&Db());
    set.m_strFilter = CFilter::None();
    set.Open();
    std::vector<CFilter> keys = {CFilter().AddText("NAME", "w"), CFilter().AddText("NAME", "v")};
    KeyRows heard;
    // values false: only locators are kept, and the fields are left for ReadCurrentRow.
    ASSERT_TRUE(Together(set, keys, heard, false));
    ASSERT_EQ(heard[0].size(), 2u);
    ASSERT_EQ(heard[1].size(), 1u);
    for (const std::string& locator : heard[0]) {
        // Markers set before OpenKept, so any field that OpenKept wrote would show.
        set.m_NAME = "untouched";
        set.m_MEMO = "untouched";
        ASSERT_TRUE(set.OpenKept(SqlValue::MakeText(locator)));
        EXPECT_FALSE(set.RowRead());
        EXPECT_EQ(set.Locator().text, locator);
        EXPECT_EQ(set.m_NAME, "untouched");
        EXPECT_EQ(set.m_MEMO, "untouched");
        // Reads the current row's values on demand, which sets RowRead.
        set.ReadCurrentRow();
        EXPECT_TRUE(set.RowRead());
        EXPECT_EQ(set.m_NAME, "w");
        // The order of heard[0] is not asserted, so either memo can come first.
        EXPECT_TRUE(set.m_MEMO == "first" || set.m_MEMO == "second") << set.m_MEMO;
        set.Edit();
        set.m_MEMO += "-edited";
        set.Update();
        EXPECT_FALSE(set.OpenKept(SqlValue::MakeText(locator))) << "handed out twice";
    }
    // The row of the other key is gone when it is read: another session's change, as an edit of
    // it would find.
    ASSERT_TRUE(set.OpenKept(SqlValue::MakeText(heard[1][0])));
    // The delete runs after the row is made current and before its values are read.
    Db().ExecuteSQL("DELETE FROM TQ_SAMPLE WHERE NAME = 'v'");
    try {
        set.ReadCurrentRow();
        ADD_FAILURE() << "a row gone was read";
    } catch (const CDBException& e) {
        // The same text that an edit of a deleted row raises.
        EXPECT_EQ(e.m_strError, kTextChangedMeanwhile);
    }
    set.Close();
    // Both "w" rows were edited, each through its own kept locator.
    EXPECT_EQ(Count("MEMO LIKE '%-edited'"), 2);
}

TEST_P(KeyLookupTest, RowsKeptByLocatorAreReadAsTheirLocatorReadsThem) {
    for (const char* name : {"a", "b", "c", "gone"}) Insert(name, std::string(name) + "-memo");
    std::map<std::string, std::string> locatorOf;
    {
        CSampleSet all(&Db());
        all.Open();
        // Maps each name to its row's locator; the four names are distinct, so no entry is
        // overwritten.
        for (; !all.IsEOF(); all.MoveNext()) locatorOf[all.m_NAME] = all.Locator().text;
    }
    // "gone" is deleted after its locator was taken, so that locator points at no row.
    Db().ExecuteSQL("DELETE FROM TQ_SAMPLE WHERE NAME = 'gone'");
    // Kept with their values, or without them: then the fields stay as they are.
    for (bool values : {true, false}) {
        SCOPED_TRACE(values ? "with values" : "locators alone");
        CSampleSet set(&Db());
        set.m_strFilter = CFilter::None();
        set.Open();
        set.SkipRows([&](const SqlValue& locator) { return locator.text == locatorOf["b"]; });
        // Given in the order c, b, gone, a: b is passed over and gone no longer exists, so only c
        // and a can be opened.
        set.KeepRows({locatorOf["c"], locatorOf["b"], locatorOf["gone"], locatorOf["a"]}, values);
        for (const char* name : {"c", "a"}) {
            SCOPED_TRACE(name);
            set.m_NAME = set.m_MEMO = "untouched";
            ASSERT_TRUE(set.OpenKept(SqlValue::MakeText(locatorOf[name])));
            // Rows kept with their values come current already read; rows kept as locators alone
            // do not.
            EXPECT_EQ(set.RowRead(), values);
            EXPECT_EQ(set.m_NAME, values ? std::string(name) : "untouched");
            EXPECT_EQ(set.m_MEMO, values ? std::string(name) + "-memo" : "untouched");
        }
        EXPECT_FALSE(set.OpenKept(SqlValue::MakeText(locatorOf["b"]))) << "a row the set passes over";
        EXPECT_FALSE(set.OpenKept(SqlValue::MakeText(locatorOf["gone"]))) << "a row deleted";
    }
}

TEST_P(KeyLookupTest, KeysWithADateAreLeftToBeLookedUpAlone) {
    Db().ExecuteSQL("INSERT INTO TQ_SAMPLE (NAME, WHEN_DONE) VALUES (?, ?)",
                    {SqlValue::MakeText("d"), SqlValue::MakeTimestamp({2020, 1, 2, 0, 0, 0, 0})});
    CSampleSet set(&Db());
    set.m_strFilter = CFilter::None();
    set.Open();
    std::vector<CFilter> keys = {CFilter().AddText("NAME", "d").AddTimestamp("WHEN_DONE", {2020, 1, 2, 0, 0, 0, 0}, "x")};
    KeyRows heard;
    EXPECT_FALSE(Together(set, keys, heard));
    EXPECT_TRUE(heard.empty());
    // An empty date is no value: such a key is looked up with the others.
    keys = {CFilter().AddText("NAME", "plain").AddTimestamp("WHEN_DONE", {}, "")};
    Insert("plain");
    EXPECT_TRUE(Together(set, keys, heard));
    // A key with an empty date finds the same rows as the key looked up alone.
    EXPECT_EQ(heard, OneAtATime<CSampleSet>(keys));
}

// Runs every test above once for each backend in FERRUND_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Backends, KeyLookupTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
