// Bit records: the 74 fields every file carries, the four later groups under their version gates
// (with the IADC pair out of binding order), and the key.
#include "table_fixture.h"
#include "tables/detail/bit_record.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

constexpr size_t kColumns = 87;

// A distinct value per column in binding order: numbers are their position, texts "T" and it.
std::vector<std::string> BitValues(const std::string& bitNo = "B1") {
    CBitRecordSet proto;
    const auto& columns = proto.DescribeColumns();
    std::vector<std::string> v;
    for (size_t i = 0; i < columns.size(); ++i)
        v.push_back(columns[i].kind == CFieldExchange::kText ? "T" + std::to_string(i + 1) : std::to_string(i + 1));
    v[0] = "W1";
    v[1] = bitNo;
    return v;
}

// The record as a file of a layout writes it: 74 fields, then SEQ_NO (1.92), the nozzle counts
// (9.0), the display positions (10.0) and the liner sizes with the IADC pair (2015).
enum Layout { k74 = 74, k75 = 75, k79 = 79, k81 = 81, k87 = 87 };

RecordWriter BitRecord(Layout layout, const std::vector<std::string>& v) {
    return [=](ExportWriter& w) {
        for (size_t i = 0; i < std::min<size_t>(layout, 81); ++i) w.Str(v[i]);
        if (layout == k87)
            for (size_t i : {81, 82, 85, 86, 83, 84}) w.Str(v[i]);
    };
}

std::vector<std::string> InColumnOrder(const Row& row) {
    CBitRecordSet proto;
    std::vector<std::string> out;
    for (const auto& c : proto.DescribeColumns()) out.push_back(row.at(c.name));
    return out;
}

class BitRecordTest : public TableTest {};

TEST_P(BitRecordTest, VersionGates) {
    const auto v = BitValues();
    struct Case {
        const char* version;
        Layout layout;
        bool seqNo, nozzles, posX, liners;
    } cases[] = {
        {"1.8", k74, false, false, false, false},
        {"1.92", k75, true, false, false, false},
        {"8.9.9.9", k75, true, false, false, false},
        {"9.0.0.0", k79, true, true, false, false},
        {"10.0.0.0", k81, true, true, true, false},
        {"2014.9", k81, true, true, true, false},
        {"2015.0.0.0", k87, true, true, true, true},
        {"2016.0.2.0", k87, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Db().ExecuteSQL("DELETE FROM TQ_BIT_RECORD");
        ASSERT_TRUE(Merge<CBitRecordSet>(c.version, "INSERT", 1, BitRecord(c.layout, v))) << m_error;
        auto rows = Rows<CBitRecordSet>();
        ASSERT_EQ(rows.size(), 1u);
        std::vector<std::string> expected(v.begin(), v.begin() + 74);
        expected.push_back(c.seqNo ? v[74] : "0");
        for (size_t i = 75; i < 79; ++i) expected.push_back(c.nozzles ? v[i] : "1");
        for (size_t i = 79; i < 81; ++i) expected.push_back(c.posX ? v[i] : "<null>");
        for (size_t i = 81; i < kColumns; ++i) expected.push_back(c.liners ? v[i] : "<null>");
        EXPECT_EQ(InColumnOrder(rows[0]), expected);
    }
}

// An update from an older file gives the later columns their stated values, not the stored ones.
TEST_P(BitRecordTest, UpdateFindsTheBitAndAppliesTheDefaults) {
    ASSERT_TRUE(Merge<CBitRecordSet>("2016.0.2.0", "INSERT", 2,
                                     Records({BitRecord(k87, BitValues("B1")), BitRecord(k87, BitValues("B2"))})))
        << m_error;
    auto older = BitValues("B2");
    older[2] = "Newer make";
    ASSERT_TRUE(Merge<CBitRecordSet>("1.8", "UPDATE", 1, BitRecord(k74, older))) << m_error;
    EXPECT_THAT(Pick(Rows<CBitRecordSet>(), {"BIT_NO", "MAKE", "SEQ_NO", "NOZZLE1_NUM", "POSX_IN", "IADC_CHAR"}),
                ElementsAre("B1|T3|75|76|80|T87", "B2|Newer make|0|1|<null>|<null>"));
}

TEST(BitRecordKeys, KeyFilter) {
    for (const auto& [bitNo, key] : std::vector<std::pair<std::string, std::string>>{
             {"B1", "UWI = 'W1' AND BIT_NO = 'B1'"}, {"B'7", "UWI = 'W1' AND BIT_NO = 'B'7'"}, {"", ""}}) {
        CBitRecordSet set;
        ReadRecord(set, "2016.0.2.0", BitRecord(k87, BitValues(bitNo)));
        EXPECT_EQ(BuildKeyText(set), key);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, BitRecordTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
