/*
 * Reads the table sections of an export file into the database. Each section name is mapped
 * through SectionClasses to a registered recordset class. That set is created, given the file's
 * version, UWI, log name and database, and then imports its own records from the archive;
 * RunFixUps follows for the sections that need extra work. All sections of one file run inside one
 * transaction. It commits only after the held percent-fill rows are stored and, when the file
 * carried a symbol staging section, the well symbols are rebuilt.
 */
#include "import/import_export.h"

#include "db/table_extras.h"
#include "db/well_lock.h"
#include "import/yielding_status.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "tables/well/well.h"

namespace {

// Compares upper-cased copies, so section names match in any case.
bool EqualNoCase(const CString& a, const CString& b) { return ToUpper(a) == ToUpper(b); }

// Drops trailing blanks, tabs and line breaks; a text of only whitespace, or an empty one, becomes
// empty because npos erases from 0.
CString TrimRight(CString s) {
    size_t e = s.find_last_not_of(" \t\r\n\f\v");
    s.erase(e == CString::npos ? 0 : e + 1);
    return s;
}

// One carbonate matrix entry: its short and long choice-list forms and the picture file named in
// the symbol statements.
struct MatrixSymbol {
    const char* shortForm;
    const char* longForm;
    const char* file;
};

// The carbonate matrix symbols that files up to 5.1.1 carried wrongly.
const MatrixSymbol kMatrixSymbols[] = {
    {"bafst", "Bafflestone", "BAFFLESTONE MATRIX.WMF"}, {"bndst", "Bindstone", "BINDSTONE MATRIX.WMF"},
    {"fltst", "Floatstone", "FLOATSTONE MATRIX.WMF"},   {"frmst", "Framestone", "FRAMESTONE MATRIX.WMF"},
    {"grnst", "Grainstone", "GRAINSTONE MATRIX.WMF"},   {"mdst", "Mudstone", "MUDSTONE MATRIX.WMF"},
    {"pkst", "Packstone", "PACKSTONE MATRIX.WMF"},      {"rudst", "Rudstone", "RUDSTONE MATRIX.WMF"},
    {"wkest", "Wackestone", "WACKESTONE MATRIX.WMF"},
};

// Five tab characters spliced into some fix-up statement texts, where SQL reads them as blanks.
const char* const kTabs = "\t\t\t\t\t";

}  // namespace

// Section names are kept upper case because ClassOfSection compares an upper-cased name; several
// sections share a class, such as TQ_ANNOTATION and TQ_RTF_ANNOTATION, and lookups scan from the
// front.
const std::vector<CImportExport::SectionClass>& CImportExport::SectionClasses() {
    // Built once on the first call and shared by every later lookup.
    static const std::vector<SectionClass> table = {
        {"TQ_ANNOTATION", "CRTFAnnotationSet"},
        {"TQ_BIT_RECORD", "CBitRecordSet"},
        {"TQ_CHOICE_LIST", "CChoiceListSet"},
        {"TQ_CORE_ANALYSIS", "CCoreAnalysisSet"},
        {"TQ_CORE_ANALYSIS_GROUP", "CCoreAnalysisGroupSet"},
        {"TQ_CORE_ANALYSIS_SECTIONS", "CCoreAnalysisSectionsSet"},
        {"TQ_CORE_BOX_DATA", "CCoreBoxSet"},
        {"TQ_CORE_HEADER", "CCoreHeaderSet"},
        {"TQ_CORE_PERMEABILITY", "CCorePermeabilitySet"},
        {"TQ_CORE_PLUG_DATA", "CCorePlugDataSet"},
        {"TQ_CORE_PLUG_DATA_GROUP", "CCorePlugGroupSet"},
        {"TQ_CORE_ROW_DATA", "CCoreRowSet"},
        {"TQ_CORE_TEST", "CCoreTestSet"},
        {"TQ_CURVE_ANALYSIS", "CCurveAnalysisSet"},
        {"TQ_CURVE_ANALYSIS_SCALE", "CCurveAnalysisScaleSet"},
        {"TQ_DEAN_STARK", "CDeanStarkDataSet"},
        {"TQ_DET_ACCESSARY", "CDetAccessorySet"},
        {"TQ_DET_LITHOLOGY", "CDetLithologySet"},
        {"TQ_DET_LITHOLOGY_GROUP", "CDetLithologyGroupSet"},
        {"TQ_DET_LITHOLOGY_SCALE", "CDetLithScaleSet"},
        {"TQ_DIGITAL_CURVE", "CDigitalCurveSet"},
        {"TQ_DIGITAL_CURVE_DATA", "CDigitalCurveDataSet"},
        {"TQ_DIGITAL_CURVE_SCALE", "CDigitalCurveScaleSet"},
        {"TQ_DIP_METER", "CDipMeterSet"},
        {"TQ_DIP_METER_GROUP", "CDipMeterGroupSet"},
        {"TQ_DIRECTIONAL_SURVEY", "CDirSurveySet"},
        {"TQ_DIRECTIONAL_SURVEY_POINT", "CDirSurveyPointSet"},
        {"TQ_DRILLING_SCHEDULE", "CDrillingScheduleSet"},
        {"TQ_FACIES_FILL_TYPES", "CFillTypesSet"},
        {"TQ_FAVORITES", "CFavoritesSet"},
        {"TQ_FORMATION", "CFormationSet"},
        {"TQ_GAS_SUMMARY", "CGasSummarySet"},
        {"TQ_GENERIC_CATEGORY", "CGenericSet"},
        {"TQ_GENERIC_CATEGORY_GROUP", "CGenericGroupSet"},
        {"TQ_GEOLOGY_DESC_TEXT", "CGeologyDescTextSet"},
        {"TQ_GEOLOGY_DICTIONARY", "CGeologyDictSet"},
        {"TQ_GEO_PERMEABILITY", "CGeoPermeabilitySet"},
        {"TQ_GRAPHICS", "CGraphicsSet"},
        {"TQ_LAYER_DISPLAY", "CLayerDisplaySet"},
        {"TQ_LINKS", "CLinksSet"},
        {"TQ_LITH_CARB_TEX", "CLithCarbonateTextureSet"},
        {"TQ_LITH_CARB_TEXTURE", "CLithCarbonateTextureSet"},
        {"TQ_LITH_CATEGORY_SUBINTERVAL_1", "CLithCatSubInterval1Set"},
        {"TQ_LITH_CATEGORY_SUBINTERVAL_2", "CLithCatSubInterval2Set"},
        {"TQ_LITH_CATEGORY_TYPE", "CLithCatTypeSet"},
        {"TQ_LITH_CLASSIFICATION", "CLithRockClassSet"},
        {"TQ_LITH_DESC_SUMMARY", "CLithDescSummarySet"},
        {"TQ_LITH_GRAIN_SIZE", "CLithGrainSizeSet"},
        {"TQ_LITH_INTERBEDS", "CLithInterbedSet"},
        {"TQ_LITH_INTERVAL", "CLithIntervalSet"},
        {"TQ_LITH_LOG", "CLithLogSet"},
        {"TQ_LITH_MAJOR_ROCK_TYPE", "CLithRockTypeSet"},
        {"TQ_LITH_OIL_SHOW", "CLithOilShowSet"},
        {"TQ_LITH_ROCK_COLOR", "CLithRockColorSet"},
        {"TQ_LOG_CONFIGURATION", "CLogConfigSet"},
        {"TQ_LOG_LAYER", "CLogLayerSet"},
        {"TQ_LOG_TRACK", "CLogTrackSet"},
        {"TQ_MASTER_DIR_SURVEY_GROUP", "CMasterDirSurveyGroupSet"},
        {"TQ_MDT", "CMDTSet"},
        {"TQ_MDT_RUN", "CMdtRunSet"},
        {"TQ_MORNING_REPORT", "CMorningReportSet"},
        {"TQ_MUD_TYPE", "CMudTypeSet"},
        {"TQ_MULTICURVE_ARRAY", "CMultiArraySet"},
        {"TQ_MULTICURVE_ARRAY_GROUP", "CMultiArrayGroupSet"},
        {"TQ_NBR_SYMBOL", "CNBRSymbolSet"},
        {"TQ_OIL_STAINS", "COilStainSet"},
        {"TQ_PERCENT_FILL", "CPercentFillSet"},
        {"TQ_PERCENT_LAYER", "CPercentSet"},
        {"TQ_PROJECT", "CProjectSet"},
        {"TQ_RANGE_DATA", "CRangeDataSet"},
        {"TQ_RCH_FONT", "CRichFontSet"},
        {"TQ_RTF_ANNOTATION", "CRTFAnnotationSet"},
        {"TQ_SAMPLE_CATEGORY_DATA", "CSampleDataSet"},
        {"TQ_SAMPLE_DESCRIPTION", "CSampleDescSet"},
        {"TQ_SEGMENTS", "CSegmentSet"},
        {"TQ_SIDEWALL_CORE", "CSideWallCoreSet"},
        {"TQ_SIDEWALL_CORE_RUN", "CSideWallCoreRunSet"},
        {"TQ_SLIDE_ROTATE", "CSlideRotateSet"},
        {"TQ_STEER_CURVES", "CSteerCurveSet"},
        {"TQ_STEER_REF", "CSteerRefSet"},
        {"TQ_STEER_ZONES", "CSteerZoneSet"},
        {"TQ_SURVEY_COORDS", "CSurveyCoordsSet"},
        {"TQ_SYMBOL", "CSymbolSet"},
        {"TQ_SYMBOL_REFERENCE", "CSymbolRefSet"},
        {"TQ_VISUAL_RANGE", "CVisualRangeSet"},
        {"TQ_VISUAL_RANGE_GROUP", "CVisualRangeGroupSet"},
        {"TQ_WELL", "CWellSet"},
        {"TQ_WELL_ABANDONMENT_PLUG", "CAbandonmentPlugSet"},
        {"TQ_WELL_CASING_STRING", "CCasingStringSet"},
        {"TQ_WELL_CORE", "CWellCoreSet"},
        {"TQ_WELL_FORMATION_TEST", "CWellTestSet"},
        {"TQ_WELL_LOG_JOB", "CWirelineLoggingSet"},
        {"TQ_WELL_LOG_TRIP", "CWirelineTripSet"},
        {"TQ_WELL_SECTION", "CWellSectionSet"},
        {"TQ_WELL_SYMBOL_STAGING", "CWellSymbolStagingSet"},
        {"TQ_WELL_TEST_PERIOD", "CWellTestPeriodSet"},
        {"TQ_WORK_SCHEDULE", "CWorkScheduleSet"},
        // The font table's own name, under which writers label its section as well.
        {"TQ_RCH_FONTS", "CRichFontSet"},
    };
    return table;
}

CString CImportExport::ClassOfSection(const CString& name) {
    const CString upper = ToUpper(name);
    for (const auto& e : SectionClasses())
        if (upper == e.section) return e.className;
    // An empty name means the section is unknown; CreateRecordset then returns null.
    return {};
}

std::unique_ptr<CExtRecordset> CImportExport::CreateTableClass(const CString& className) {
    const CTableRegistry::Entry* entry = CTableRegistry::ByClass(className);
    // Null when no registry entry carries that class name.
    return entry ? entry->create(nullptr) : nullptr;
}

// Returns null when the section is unknown or its class is not registered; ReadTables treats both
// as an unknown section.
std::unique_ptr<CExtRecordset> CImportExport::CreateRecordset(const CString& name) {
    const CString className = ClassOfSection(name);
    if (className.empty()) return nullptr;
    std::unique_ptr<CExtRecordset> set = CreateTableClass(className);
    if (!set) return nullptr;

    const CString upper = ToUpper(name);
    if (upper == "TQ_WELL_SYMBOL_STAGING" || upper == "TQ_SYMBOL") {
        // Sets that do not implement the interface are left as they are; a failed cast is not an
        // error.
        if (auto* folders = dynamic_cast<ISymbolFolders*>(set.get())) {
            const CString home = ReadHomeDirectory();
            folders->SetSymbolFolders(home + "/SYMBOL", home + "/SYMBOLM");
        }
    }
    if (upper == "TQ_PERCENT_FILL") {
        // The percent-fill set gets the header's log name, so m_strLogName must already hold the
        // header value.
        if (auto* fills = dynamic_cast<IPercentFillRows*>(set.get())) fills->SetHeaderLogName(m_strLogName);
    }
    // Each set works on the importer's connection and database kind, so its statements run where
    // the rest of the file's do.
    set->m_pDatabase = m_pDatabase;
    set->m_strDbKind = m_strDbKind;
    return set;
}

bool CImportExport::ReadTables(CArchive& ar, bool quiet, CString* error) {
    CUnattendedBoxes unattended(quiet);
    // The token after the header decides the layout: views first and then tables, or tables only.
    m_strToken = ar.ReadCString(kLongestHeaderText);
    if (m_strToken == "[VIEWS]") {
        m_strViewError.clear();
        if (!ReadViews(ar, quiet)) {
            // The view error is copied only when there is one; a failure without text leaves error
            // unchanged.
            if (error && !m_strViewError.empty()) *error = m_strViewError;
            return false;
        }
        // A file of views only ends here with success, as does any token other than [TABLE] after
        // the views.
        if (m_strToken != "[TABLE]") return true;
    }

    // Per-file state is cleared so held fill rows and a well row from an earlier file do not reach
    // this one.
    m_arrPercentFillRows.clear();
    m_strWellRowUWI.clear();
    m_strWellRowName.clear();
    // Set when any section is the symbol staging table; the well-symbol step waits until all
    // sections are in.
    bool staging = false;

    try {
        // Every change the file makes to the database commits together or not at all; each
        // section and the well-symbol step stay all-or-nothing inside it as savepoints.
        CTransactionScope fileChanges(m_pDatabase);
        // Another station importing the same well waits until this file is in, or gives up.
        if (m_pDatabase) LockWellForFile(*m_pDatabase, m_strUwi);
        // Each pass reads a section name and its records, then the next token; any token other
        // than [TABLE] ends the loop.
        while (m_strToken == "[TABLE]") {
            PumpAndCheckCancel();
            const CString name = ar.ReadCString(kLongestHeaderText);
            if (EqualNoCase(name, "TQ_WELL_SYMBOL_STAGING")) staging = true;

            std::unique_ptr<CExtRecordset> set = CreateRecordset(name);
            if (!set) {
                // Only a table's own class knows its record layout: the rest cannot be followed.
                const CString text = kTextUnknownSection + name;
                if (error) *error = text;
                if (!quiet) AfxMessageBox(text, MB_OK | MB_ICONERROR);
                // Returning here leaves fileChanges uncommitted, so nothing from earlier sections
                // of this file stays.
                return false;
            }
            // Each set receives the header's version, UWI, import method and log name before it
            // reads.
            set->m_strVersion = m_strVersion;
            set->m_strUWI = m_strUwi;
            set->m_nImportMethod = m_nImportMethod;
            set->m_strLogName = m_strLogName;
            // The section name is kept on the set only when it differs from the set's own table
            // name, as with the sections that share a class.
            if (!EqualNoCase(set->GetDefaultSQL(), name)) set->m_strSectionName = name;
            SetStatus(name);
            // Filled by RunFixUps after TQ_WELL on ORACLE or SYBASE, so later sections get the
            // well's UWI and name as that row stored them.
            if (!m_strWellRowUWI.empty()) set->m_strWellUWI = m_strWellRowUWI;
            if (!m_strWellRowName.empty()) set->m_strWellName = m_strWellRowName;

            IStatusSink* statusLine = m_pProgressDlg ? m_pProgressDlg->MergeStatusLine() : nullptr;
            // A long section lets the windows in as it goes; a cancel there undoes the file.
            CYieldingStatus recordLine(statusLine, [this] { PumpAndCheckCancel(); });
            // The set reports through the same error pointer; a failing section returns at once
            // with the file's changes uncommitted.
            if (!set->ImportTable(ar, &recordLine, quiet, error)) return false;
            // Fix-ups run right after their section, so later sections can rely on their results,
            // such as the remembered well row.
            RunFixUps(name, *set);
            // The set is destroyed before the next token is read, so only one section's recordset
            // exists at a time.
            set.reset();
            m_strToken = ar.ReadCString(kLongestHeaderText);
        }
        // A file without a project table still stores the fills it carried.
        StoreLegacyPercentFills();
        // Runs inside the same transaction, after every section, with the header's UWI.
        if (staging) ProcessWellSymbols(m_strUwi);
        // Reached only when every section and the symbol step succeeded.
        fileChanges.Commit();
    } catch (const CDBException& e) {
        // A database error ends the file; its text goes to the caller and, unless quiet, to a
        // message box.
        if (error) *error = e.m_strError;
        if (!quiet) AfxMessageBox(e.m_strError, MB_OK | MB_ICONERROR);
        return false;
    } catch (const CEnvironmentException& e) {
        // A picture or linked file the home folder refused: the file is not to blame and waits.
        m_environmentFault = e.m_fault;
        if (error) *error = e.what();
        return false;
    }
    return true;
}

void CImportExport::RunFixUps(const CString& name, CExtRecordset& set) {
    // These names are matched exactly, case included, while percent-fill and project sections are
    // found by Contains.
    if (name == "TQ_WELL") {
        // On other kinds the two companion well tables get a row for the UWI at once; on ORACLE
        // and SYBASE the UWI and name are only remembered for later sections.
        if (m_strDbKind != "ORACLE" && m_strDbKind != "SYBASE") {
            AddWellCompanionRows(TrimRight(set.m_strUWI));
        } else {
            m_strWellRowUWI = set.GetUWI();
            m_strWellRowName = set.GetWellName();
        }
    }
    // With equal majors "<=" compares each further part, so "5.1.1" and "4.9" qualify and "6.0"
    // does not.
    if (name == "TQ_CHOICE_LIST" && CompareVersion("5.1.1", "<=")) {
        // Statements run in list order, so deletions come before the rows that replace them.
        for (const CString& sql : ChoiceListFixStatements()) m_pDatabase->ExecuteSQL(sql);
    }
    if (name == "TQ_SYMBOL" && CompareVersion("5.1.1", "<=")) {
        for (const CString& sql : SymbolFixStatements()) m_pDatabase->ExecuteSQL(sql);
    }
    // Old percent-fill records are held back by their set (which alone decides the layout) and
    // stored once the project is in.
    if (Contains(name, "TQ_PERCENT_FILL")) {
        if (auto* fills = dynamic_cast<IPercentFillRows*>(&set)) {
            const auto& rows = fills->GetLegacyRows();
            // Rows of several percent-fill sections accumulate until the next project section or
            // the end of the file.
            m_arrPercentFillRows.insert(m_arrPercentFillRows.end(), rows.begin(), rows.end());
        }
    }
    // Flushes the held rows as soon as a project section is in.
    if (Contains(name, "TQ_PROJECT")) StoreLegacyPercentFills();
}

void CImportExport::AddWellCompanionRows(const CString& uwi) {
    // Adds a row carrying only the UWI when none with that UWI exists, so running it twice adds
    // nothing more.
    auto addIfMissing = [&](CExtRecordset& companion, CString& uwiColumn) {
        companion.m_strDbKind = m_strDbKind;
        companion.m_strFilter = CFilter().AddText("UWI", uwi);
        companion.Open(CRecordset::snapshot);
        if (companion.IsEOF()) {
            companion.AddNew();
            // The UWI column is set after AddNew, which starts the new record, and before Update
            // stores it.
            uwiColumn = uwi;
            companion.Update();
        }
        companion.Close();
    };
    CWell2Set well2(m_pDatabase);
    addIfMissing(well2, well2.m_UWI);
    CWell3Set well3(m_pDatabase);
    addIfMissing(well3, well3.m_UWI);
}

// Turns each held line into a parameterised INSERT into TQ_PERCENT_FILL; "1|2|3|4|5|6|g|7|p|LOG A"
// gives nine fields and the log name "LOG A", and the insert names LOG_ID plus all nine columns.
void CImportExport::StoreLegacyPercentFills() {
    // A held line: BG blue|BG green|BG red|FG blue|FG green|FG red|gradient|ID|pattern|log name.
    static const struct {
        const char* column;
        bool number;
    } kFields[9] = {
        {"BG_COLOR_BLUE", true}, {"BG_COLOR_GREEN", true}, {"BG_COLOR_RED", true},
        {"FG_COLOR_BLUE", true}, {"FG_COLOR_GREEN", true}, {"FG_COLOR_RED", true},
        {"GRADIENT", false},     {"ID", false},            {"PATTERN", false},
    };
    // With nothing held there is no database call at all.
    if (m_arrPercentFillRows.empty()) return;
    const CDialect& dialect = m_pDatabase->Dialect();
    for (const CString& line : m_arrPercentFillRows) {
        std::vector<CString> fields;
        size_t start = 0;
        // Splitting stops after nine fields, so any further bars stay inside the log name.
        while (fields.size() < 9) {
            size_t bar = line.find('|', start);
            if (bar == CString::npos) break;
            fields.push_back(line.substr(start, bar - start));
            start = bar + 1;
        }
        // The log name is the rest of the line, after the ninth "|".
        if (fields.size() < 9) continue;
        const CString logId = line.substr(start);
        // Lines with fewer than nine bars, no ID or no log name are skipped without notice.
        if (fields[7].empty() || logId.empty()) continue;

        CString columns = SqlIdentifier("LOG_ID", dialect), marks = "?";
        std::vector<SqlValue> params = {SqlValue::MakeText(logId)};
        for (size_t i = 0; i < 9; ++i) {
            // An empty field leaves its column out of the insert, so that column takes the table's
            // default.
            if (fields[i].empty()) continue;
            columns += ", " + SqlIdentifier(kFields[i].column, dialect);
            marks += ", ?";
            // Colour columns are bound as numbers and the rest as text.
            params.push_back(kFields[i].number ? SqlValue::MakeNumber(fields[i]) : SqlValue::MakeText(fields[i]));
        }
        m_pDatabase->ExecuteSQL("INSERT INTO TQ_PERCENT_FILL (" + columns + ") VALUES (" + marks + ")", params);
    }
    // Stored once: a second project section of the file must not add them again.
    m_arrPercentFillRows.clear();
}

// Deletes the permeability (g) category and rebuilds it as A, B, C, D, II and III, then deletes
// and re-inserts each matrix short form with its long form: 25 statements, built once for the
// process.
const std::vector<CString>& CImportExport::ChoiceListFixStatements() {
    static const std::vector<CString> statements = [] {
        std::vector<CString> s;
        s.push_back("DELETE FROM TQ_CHOICE_LIST WHERE CATEGORY = 'permeability (g)'");
        s.push_back("INSERT INTO TQ_CHOICE_LIST(CATEGORY,SHORT_FORM,LONG_FORM,SEQ_NO) values ('permeability (g)', 'A', 'A',0)");
        for (const char* grade : {"B", "C", "D", "II", "III"})
            s.push_back(CString("INSERT INTO TQ_CHOICE_LIST(CATEGORY,SHORT_FORM,LONG_FORM,SEQ_NO) values ('permeability (g)', '") +
                        grade + "', '" + grade + "',0);");
        for (const auto& m : kMatrixSymbols)
            s.push_back(CString("DELETE FROM TQ_CHOICE_LIST WHERE CATEGORY = 'matrix' AND SHORT_FORM = '") + m.shortForm + "'");
        for (const auto& m : kMatrixSymbols)
            s.push_back(CString("Insert into TQ_CHOICE_LIST(CATEGORY,SHORT_FORM,LONG_FORM,SEQ_NO) ") + kTabs +
                        "values('matrix', '" + m.shortForm + "', '" + m.longForm + "',NULL);");
        return s;
    }();
    return statements;
}

// Deletes the nine 'mtx' symbols first, then inserts each with its long form, short form, picture
// file and fixed scale, size and flag values: 18 statements, built once.
const std::vector<CString>& CImportExport::SymbolFixStatements() {
    static const std::vector<CString> statements = [] {
        std::vector<CString> s;
        for (const auto& m : kMatrixSymbols)
            s.push_back(CString("DELETE FROM TQ_SYMBOL WHERE CATEGORY = 'mtx' AND SHORT_FORM = '") + m.shortForm + "'");
        for (const auto& m : kMatrixSymbols) {
            const CString name = m.longForm;
            const CString gap = name == "Framestone" ? "" : kTabs;
            s.push_back(CString("Insert into TQ_SYMBOL (LONG_FORM, SHORT_FORM, CATEGORY, FILENAME, ORIGINAL_SCALE, WIDTH, HEIGHT, ") +
                        gap + "REPEATABLE, MIN_SCREEN_SCALE, MIN_PRINTER_SCALE, ALIGNMENT, SCALING_X,SCALING_Y,BACKGROUND_COLOR)" +
                        gap + "values ('" + m.longForm + "','" + m.shortForm + "','mtx','" + m.file +
                        "',200,50,21,'y',200,240,'c','y','y', null)" + (name == "Bafflestone" ? "" : ";"));
        }
        return s;
    }();
    return statements;
}
