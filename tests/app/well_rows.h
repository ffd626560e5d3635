#pragma once
// The well rows that the pass tests' export files carry, and what a well holds of them in the
// database, summed up in one text so that rows of two files, or a file's rows twice, show.
#include "export_file.h"
#include "platform/odbc.h"
#include "tables/detail/det_lithology.h"
#include "tables/well/well.h"

#include <string>
#include <vector>

// What an export of a well holds: its marker in every table and how many rows.
struct WellContent {
    std::string wellName;
    std::string marker;  // group ID, rock type and accessory category
    int lithologyRows = 0;
    int accessoryRows = 0;
    std::string lithologyGroup;            // GROUP_ID of the lithology rows: the marker when empty
    std::string lithologyMode = "INSERT";  // "UPDATE": the rows edit by key after the delete
};

// The well row, one lithology group and its entries, each after a delete of the well's rows, and
// accessories kept and merged by key in the update mode (a file edits the rows an earlier one left).
inline ExportWriter WellStream(const std::string& uwi, const WellContent& c) {
    ExportHeader h;
    h.uwi = uwi;
    h.wellName = c.wellName;
    ExportWriter w;
    w.Header(h);
    CWellSet wellSet;
    w.BeginTable("TQ_WELL", "DELETE FROM TQ_WELL WHERE UWI = '" + uwi + "'", "INSERT", 1);
    WriteRecord(w, wellSet, {{"UWI", uwi}, {"WELL_NAME", c.wellName}});
    CDetLithologyGroupSet group;
    w.BeginTable("TQ_DET_LITHOLOGY_GROUP", "DELETE FROM TQ_DET_LITHOLOGY_GROUP WHERE UWI = '" + uwi + "'", "INSERT", 1);
    WriteRecord(w, group, {{"UWI", uwi}, {"GROUP_ID", c.marker}});
    CDetLithologySet lithology;
    w.BeginTable("TQ_DET_LITHOLOGY", "DELETE FROM TQ_DET_LITHOLOGY WHERE UWI = '" + uwi + "'", c.lithologyMode,
                 static_cast<uint16_t>(c.lithologyRows));
    const std::string lithologyGroup = c.lithologyGroup.empty() ? c.marker : c.lithologyGroup;
    for (int r = 0; r < c.lithologyRows; ++r)
        WriteRecord(w, lithology,
                    {{"UWI", uwi}, {"GROUP_ID", lithologyGroup}, {"MD_1", std::to_string(r)},
                     {"MAJOR_ROCK_TYPE", c.marker}, {"SEQ_NO", std::to_string(r)}});
    CDetAccessorySet accessory;
    w.BeginTable("TQ_DET_ACCESSARY", "[RETAIN]", "UPDATE", static_cast<uint16_t>(c.accessoryRows));
    for (int r = 0; r < c.accessoryRows; ++r)
        WriteRecord(w, accessory, {{"UWI", uwi}, {"GROUP_ID", "G"}, {"MD", std::to_string(r)}, {"CATEGORY", c.marker}});
    w.End();
    return w;
}

// The well's rows in those tables: "well=NAMES group=IDS lithology=ROCK*COUNT,...
// accessories=CATEGORY*COUNT,...".
inline std::string WellRows(CDatabase& db, const std::string& uwi) {
    const std::vector<SqlValue> key = {SqlValue::MakeText(uwi)};
    auto join = [&](const std::string& sql) {
        std::string out;
        for (const auto& v : db.QueryColumn(sql, key)) out += (out.empty() ? "" : ",") + v.value_or("<null>");
        return out;
    };
    return "well=" + join("SELECT WELL_NAME FROM TQ_WELL WHERE UWI = ? ORDER BY 1") +
           " group=" + join("SELECT GROUP_ID FROM TQ_DET_LITHOLOGY_GROUP WHERE UWI = ? ORDER BY 1") +
           " lithology=" + join("SELECT MAJOR_ROCK_TYPE || '*' || COUNT(*) FROM TQ_DET_LITHOLOGY WHERE UWI = ? "
                                "GROUP BY MAJOR_ROCK_TYPE ORDER BY 1") +
           " accessories=" + join("SELECT CATEGORY || '*' || COUNT(*) FROM TQ_DET_ACCESSARY WHERE UWI = ? "
                                  "GROUP BY CATEGORY ORDER BY 1");
}

// What WellRows answers for a well that holds exactly one file's content.
inline std::string WellRowsOf(const WellContent& c) {
    return "well=" + c.wellName + " group=" + c.marker + " lithology=" + c.marker + "*" +
           std::to_string(c.lithologyRows) + " accessories=" + c.marker + "*" + std::to_string(c.accessoryRows);
}
