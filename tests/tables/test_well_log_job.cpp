// Wireline logging jobs and trips: the job remark of later files, date repair and keys.
#include "table_fixture.h"
#include "tables/well/well_log_job.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Writes one job record in field order: UWI, job id, logging date, the company, then nineteen more
// text fields ending with the two indicators "Y" and "N", and the remark only when `remark` is
// set. A record for a version that has no remark field must be written with `remark` false, or the
// reader is left with unread bytes.
void WriteJob(ExportWriter& w, bool remark, const std::string& jobId, const std::string& company,
              const TIMESTAMP_STRUCT& date = Ts(2015, 2, 20)) {
    Fields(w, {"W1", jobId});
    w.Timestamp(date);
    Fields(w, {company, "E. Engineer", "W. Witness", "North", "U-7", "8.75", "2500.5", "2450", "2498", "600.25",
               "598", "9.63", "601", "599", "1.5", "0.75", "12.25", "2.5", "Y", "N"});
    if (remark) w.Str("smooth job");
}

// Writes one trip record: UWI, job id, run number and eighteen mud and depth values as text, then
// the on-bottom and trip timestamps, then the tool list, the hole notes and the remark. The
// defaults let most tests vary only the key and the dates.
void WriteTrip(ExportWriter& w, const std::string& jobId, const std::string& runNo, const TIMESTAMP_STRUCT& onBottom,
               const TIMESTAMP_STRUCT& trip, const std::string& remark = "ok") {
    Fields(w, {"W1", jobId, runNo, "gel", "1.2", "45", "9.5", "8.5", "0.1234", "20.5", "0.0987", "21", "1.5",
               "19.25", "0.0456", "85.5", "measured", "charts", "2500", "2450.5", "88.25"});
    w.Timestamp(onBottom).Timestamp(trip);
    Fields(w, {"GR-DIL-CNL", "washouts", remark});
}

class WirelineTest : public TableTest {};

TEST_P(WirelineTest, JobRemarkArrivedWithVersion192) {
    // The 1.8 record is written without a remark and the 1.92 record with one, and both go into
    // the same table. The old row's REMARK comes back NULL while its other columns match the newer
    // row's.
    ASSERT_TRUE(Merge<CWirelineLoggingSet>("1.8", "INSERT", 1,
                                           [](ExportWriter& w) { WriteJob(w, false, "J1", "Old Co"); }))
        << m_error;
    ASSERT_TRUE(Merge<CWirelineLoggingSet>("1.92", "INSERT", 1,
                                           [](ExportWriter& w) { WriteJob(w, true, "J2", "New Co"); }))
        << m_error;
    EXPECT_THAT(Pick(Rows<CWirelineLoggingSet>(), {"JOB_ID", "LOGGING_DATE", "LOGGING_COMPANY", "BIT_SIZE",
                                                   "MAX_DEVIATION", "PRES_CTL_EQUIP_USED_IND", "MECH_ASSIST_IND",
                                                   "REMARK"}),
                ElementsAre("J1|2015-02-20 00:00:00|Old Co|8.75|2.5|Y|N|<null>",
                            "J2|2015-02-20 00:00:00|New Co|8.75|2.5|Y|N|smooth job"));
}

// A logging date of 1900-01-01 and an on-bottom time with minute 75 are both stored as NULL. The
// valid trip date beside them is kept as written.
TEST_P(WirelineTest, RepairedDatesAreStoredAsNull) {
    ASSERT_TRUE(Merge<CWirelineLoggingSet>("2016.0.2.0", "INSERT", 1, [](ExportWriter& w) {
        WriteJob(w, true, "J1", "Co", Ts(1900, 1, 1));
    })) << m_error;
    ASSERT_TRUE(Merge<CWirelineTripSet>("2016.0.2.0", "INSERT", 1, [](ExportWriter& w) {
        WriteTrip(w, "J1", "1", Ts(2015, 2, 20, 10, 75), Ts(2015, 2, 21, 6, 30));
    })) << m_error;
    EXPECT_THAT(Pick(Rows<CWirelineLoggingSet>(), {"JOB_ID", "LOGGING_DATE", "LOGGING_COMPANY"}),
                ElementsAre("J1|<null>|Co"));
    EXPECT_THAT(Pick(Rows<CWirelineTripSet>(), {"RUN_NO", "ON_BOTTOM_DATE", "TRIP_DATE", "LOGGING_TOOLS", "REMARK"}),
                ElementsAre("1|<null>|2015-02-21 06:30:00|GR-DIL-CNL|ok"));
}

// Checks that values such as 0.1234 and 2450.5 come back exactly as written, with no rounding or
// padding.
TEST_P(WirelineTest, TripValuesKeepTheirDecimals) {
    ASSERT_TRUE(Merge<CWirelineTripSet>("2016.0.2.0", "INSERT", 1, [](ExportWriter& w) {
        WriteTrip(w, "J1", "1", Ts(2015, 2, 20, 10), Ts(2015, 2, 21));
    })) << m_error;
    EXPECT_THAT(Pick(Rows<CWirelineTripSet>(), {"DENSITY", "VISCOSITY", "PH", "RM", "RMF", "RMC", "RM_BH",
                                                "RM_BH_TEMP", "RMF_SOURCE", "MAX_TVD", "MAX_TEMP"}),
                ElementsAre("1.2|45|9.5|0.1234|0.0987|1.5|0.0456|85.5|measured|2450.5|88.25"));
}

// Jobs are matched by UWI and job id, so updating J2 leaves J1 alone. Trips are matched by UWI,
// job and run: the update J2/1 replaces remark "b" with "c", and J2/2 matches no row, so the
// result shows it added as a third row.
TEST_P(WirelineTest, UpdateFindsJobsAndTripsByTheirKeys) {
    ASSERT_TRUE(Merge<CWirelineLoggingSet>("2016.0.2.0", "INSERT", 2, [](ExportWriter& w) {
        WriteJob(w, true, "J1", "A");
        WriteJob(w, true, "J2", "B");
    }));
    ASSERT_TRUE(Merge<CWirelineLoggingSet>("2016.0.2.0", "UPDATE", 1,
                                           [](ExportWriter& w) { WriteJob(w, true, "J2", "C"); }))
        << m_error;
    EXPECT_THAT(Pick(Rows<CWirelineLoggingSet>(), {"JOB_ID", "LOGGING_COMPANY"}), ElementsAre("J1|A", "J2|C"));

    ASSERT_TRUE(Merge<CWirelineTripSet>("2016.0.2.0", "INSERT", 2, [](ExportWriter& w) {
        WriteTrip(w, "J1", "1", Ts(2015, 2, 20), Ts(2015, 2, 21), "a");
        WriteTrip(w, "J2", "1", Ts(2015, 2, 20), Ts(2015, 2, 21), "b");
    }));
    ASSERT_TRUE(Merge<CWirelineTripSet>("2016.0.2.0", "UPDATE", 2, [](ExportWriter& w) {
        WriteTrip(w, "J2", "1", Ts(2015, 2, 20), Ts(2015, 2, 21), "c");
        WriteTrip(w, "J2", "2", Ts(2015, 2, 20), Ts(2015, 2, 21), "d");
    })) << m_error;
    EXPECT_THAT(Pick(Rows<CWirelineTripSet>(), {"JOB_ID", "RUN_NO", "REMARK"}),
                ElementsAre("J1|1|a", "J2|1|c", "J2|2|d"));
}

INSTANTIATE_TEST_SUITE_P(Backends, WirelineTest, FERRUND_BACKENDS, PrintBackend);

// The sets are built without a database, so their key filters come only from the members set here.
TEST(WirelineKeys, KeyFiltersOfJobsAndTrips) {
    CWirelineLoggingSet job(nullptr);
    CWirelineTripSet trip(nullptr);
    job.m_UWI = trip.m_UWI = "W1";
    job.m_JOB_ID = trip.m_JOB_ID = "J'2";
    trip.m_RUN_NO.SetText("3");
    EXPECT_EQ(BuildKeyText(job), "UWI = 'W1' AND JOB_ID = 'J'2'");
    // UWI and JOB_ID appear quoted, while RUN_NO, a fixed number, appears bare: "3" gives RUN_NO =
    // 3.
    EXPECT_EQ(BuildKeyText(trip), "UWI = 'W1' AND JOB_ID = 'J'2' AND RUN_NO = 3");

    // A trip without a run number has no key, even with its job.
    trip.m_RUN_NO.SetText("");
    // BuildKeyFilter fills m_strKeyFilter directly, the same text that BuildKeyText returned
    // above.
    trip.BuildKeyFilter();
    EXPECT_TRUE(trip.m_strKeyFilter.IsEmpty());
    // A job whose job id is empty also gets no key, although its UWI is still set.
    job.m_JOB_ID.clear();
    job.BuildKeyFilter();
    EXPECT_TRUE(job.m_strKeyFilter.IsEmpty());
}

TEST(WirelineKeys, RecordsAreReadToTheirEnd) {
    CWirelineLoggingSet old(nullptr);
    // At version 1.91 no remark is read, so m_REMARK stays empty. m_MECH_ASSIST_IND, the field
    // just before it, still gets "N", which shows the earlier fields are in their places.
    ReadRecord(old, "1.91", [](ExportWriter& w) { WriteJob(w, false, "J1", "Co"); });
    EXPECT_EQ(old.m_REMARK, "");
    EXPECT_EQ(old.m_MECH_ASSIST_IND, "N");
    CWirelineLoggingSet job(nullptr);
    ReadRecord(job, "1.92", [](ExportWriter& w) { WriteJob(w, true, "J1", "Co"); });
    EXPECT_EQ(job.m_REMARK, "smooth job");
    CWirelineTripSet trip(nullptr);
    // Trip records already end with the remark at version 1.0.
    ReadRecord(trip, "1.0", [](ExportWriter& w) { WriteTrip(w, "J1", "1", Ts(2015, 2, 20), Ts(2015, 2, 21)); });
    EXPECT_EQ(trip.m_REMARK, "ok");
}

}  // namespace
