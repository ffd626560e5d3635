/*
 * Reads an export file's header from the archive field by field, in stream order. It keeps the
 * signature, token, product, version, description, log, well, UWI, units and entire-well flag in
 * members, and drops the labels and unused options. The version is read early because some later
 * fields exist only from certain versions, and CompareVersion, fed by ParseVersion, decides which
 * optional pairs are present. RefuseVersion and ConfirmEntireWell can stop the import by making
 * SerializeHeader return false; RefuseVersion also records why in m_strHeaderRefusal.
 */
#include "import/import_export.h"

#include "platform/msgbox.h"
#include "platform/settings.h"

#include <climits>
#include <cstdlib>
#include <ctime>

namespace {

// Compares upper-cased copies, so "description: " matches "Description: ".
bool EqualNoCase(const CString& a, const CString& b) { return ToUpper(a) == ToUpper(b); }

// The integer a text begins with (blanks and a sign allowed), as atoi reads it; 0 when none.
int LeadingInt(const CString& text) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // strtol saturates at LONG_MAX or LONG_MIN on overflow, and those are clamped again into int
    // range, so "99999999999" gives INT_MAX; text without digits, such as "beta", gives 0.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// The header's last fields, which the import does not use: today's interval (from 1.92 on), the
// morning report, the interval and the two lists of interval and record data.
void SkipExportOptions(CArchive& ar, bool todaysInterval) {
    // Reads and drops one text; each call must match one field of the stream, so the number of
    // calls fixes where the next read lands.
    auto text = [&ar] { ar.ReadCString(CImportExport::kLongestHeaderText); };
    if (todaysInterval) {
        text();  // "Today's Interval: "
        text();
        ar.ReadDouble();
        ar.ReadDouble();
    }
    text();  // "Morning Report: "
    text();
    text();  // "Interval: "
    text();
    for (int list = 0; list < 2; ++list) {  // "Interval Data:", "Record Data:"
        text();
        // A word count of texts follows each list heading; zero means the list is empty and only
        // its heading is read.
        unsigned n = ar.ReadWord();
        for (unsigned i = 0; i < n; ++i) text();
    }
}

}  // namespace

bool CImportExport::SerializeHeader(CArchive& ar, bool headerOnly, bool quiet) {
    // Cleared first so a refusal text from an earlier file never describes this one; only
    // RefuseVersion sets it again.
    m_strHeaderRefusal.clear();
    // No header text has a column to be cut to: each is cut here, so that a string claiming
    // gigabytes costs no more memory than a sane one (the rest is skipped unread).
    auto text = [&ar] { return ar.ReadCString(kLongestHeaderText); };
    m_strSignature = text();
    // A wrong signature stops before any further read and leaves no refusal text.
    if (m_strSignature != kSignature) return false;

    m_strToken = text();
    text();  // "Time of Export: "
    const int64_t exportTime = ar.ReadTime();
    text();
    m_strProduct = text();
    text();
    m_strVersion = text();
    // A non-empty profile value replaces the file's version for every later version check and for
    // the refusal messages.
    const CString forced = AppProfile().GetProfileString("BETA ONLY", "Version", "");
    if (!forced.empty()) m_strVersion = forced;

    // Must follow the version read, since both refusal checks look at m_strVersion.
    if (RefuseVersion(exportTime)) return false;

    const CString descriptionLabel = text();
    m_strDescription = text();
    // When the label is not the description's, another label and value pair comes first: those two
    // are dropped and the description is the value after them.
    if (!EqualNoCase(descriptionLabel, "Description: ")) {
        text();
        m_strDescription = text();
    }
    // Only a warning; the header goes on reading.
    if (Contains(m_strDescription, "[BETA]") && m_strVersion == "7.0.0.0")
        TaskModalMessageBox(nullptr, "Warning: The following file was created during BETA development.",
                            "BETA EXP FILE WARNING", MB_OK);

    text();
    m_strLogName = text();
    text();
    m_strWellName = text();
    text();
    m_strUwi = text();
    // These optional pairs exist only from the given version on; with an empty version
    // CompareVersion answers false, so neither pair is read.
    if (CompareVersion("9.0.1.9", ">=")) {
        text();  // "App Ver: "
        text();
    }
    CString units = "Metric";
    if (CompareVersion("3.1", ">=")) {
        text();
        units = text();
    }
    // Keeps the first character, so "Metric" gives "M"; files before 3.1 always count as metric.
    m_strExportUnits = Utf8Left(units, 1);

    text();  // "[EXPORT OPTIONS]"
    text();  // "Log Configuration: "
    text();
    text();
    m_bEntireWell = text() == "Yes";

    // Asked only in an interactive full import while asking is still on; declining returns false
    // with the archive left mid-header.
    if (m_bEntireWell && m_bAskEntireWell && !headerOnly && !quiet && !ConfirmEntireWell()) return false;

    // The remaining fields are read and dropped so the archive stands at the token after the
    // header.
    SkipExportOptions(ar, CompareVersion("1.92", ">="));
    return true;
}

bool CImportExport::RefuseVersion(int64_t exportTime) {
    // ">" compares only the first parts, so a file is refused when its major number exceeds
    // kNewestVersion's.
    if (CompareVersion(kNewestVersion, ">")) {
        m_strHeaderRefusal = kTextNewerVersion;
        TaskModalMessageBox(nullptr,
                            m_strHeaderRefusal + "\n" + "Please update to be able to import exp files of version " +
                                m_strVersion,
                            CString("Version Error: ") + kNewestVersion + "  restricted", MB_OK | MB_ICONERROR);
        return true;
    }

    if (m_strVersion == "6.0.0.0") {
        std::time_t t = static_cast<std::time_t>(exportTime);
        std::tm local{};
        if (localtime_r(&t, &local) && local.tm_year + 1900 == 2004 && local.tm_mon + 1 <= 8 && local.tm_mday <= 10) {
            m_strHeaderRefusal = kTextBetaVersion6;
            TaskModalMessageBox(nullptr, m_strHeaderRefusal, "File could corrupt database", MB_OK | MB_ICONWARNING);
            return true;
        }
    }
    return false;
}

bool CImportExport::ConfirmEntireWell() {
    if (AfxMessageBox("About to IMPORT ENTIRE WELL data. All information associated with this well in the "
                      "database will be OVERWRITTEN. Continue?",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // Answering Yes turns asking off, so later files of the same pass skip the entire-well
    // question.
    m_bAskEntireWell = AfxMessageBox("Do you wish to ignore 'IMPORT ENTIRE WELL...' message for subsequent wells "
                                     "if two or more export files are selected?",
                                     MB_YESNO | MB_ICONQUESTION) != IDYES;
    return true;
}

void CImportExport::ParseVersion(int* p1, int* p2, int* p3, int* p4, const CString* version) const {
    // Parses the given text, or the file's version when none is given; each requested part starts
    // at 0, so missing parts read as 0.
    CString rest = version ? *version : m_strVersion;
    int* parts[4] = {p1, p2, p3, p4};
    for (int* p : parts)
        if (p) *p = 0;
    bool remains = true;
    // Up to three dot-separated parts are taken and the fourth gets what remains: "3.1" gives 3,
    // 1, 0, 0 because the part without a dot ends the loop, and "1.2.3.4.5" gives 1, 2, 3, 4 since
    // LeadingInt stops at the dot in "4.5".
    for (int i = 0; i < 3 && remains; ++i) {
        CString text;
        size_t dot = rest.find('.');
        if (dot != CString::npos) {
            text = rest.substr(0, dot);
            rest.erase(0, dot + 1);
        } else {
            text = rest;
            rest.clear();
            remains = false;
        }
        if (parts[i]) *parts[i] = LeadingInt(text);
    }
    if (remains && parts[3]) *parts[3] = LeadingInt(rest);
}

bool CImportExport::CompareVersion(const CString& reference, const CString& op) const {
    // With any empty input every operator answers false, "<=" and ">=" included.
    if (reference.empty() || op.empty() || m_strVersion.empty()) return false;
    int f[4], r[4];
    ParseVersion(&f[0], &f[1], &f[2], &f[3]);
    ParseVersion(&r[0], &r[1], &r[2], &r[3], &reference);
    // Past the first part, each part is compared on its own, not by significance.
    auto allLater = [&](auto cmp) { return cmp(f[1], r[1]) && cmp(f[2], r[2]) && cmp(f[3], r[3]); };
    if (op == "=") return f[0] == r[0] && f[1] == r[1] && f[2] == r[2] && f[3] == r[3];
    if (op == "<") return f[0] < r[0];
    if (op == ">") return f[0] > r[0];
    if (op == "<=") {
        // File "3.1" against "3.1": equal majors, then 1<=1, 0<=0 and 0<=0, so true.
        if (f[0] != r[0]) return f[0] < r[0];
        return allLater([](int a, int b) { return a <= b; });
    }
    if (op == ">=") {
        if (f[0] != r[0]) return f[0] > r[0];
        return allLater([](int a, int b) { return a >= b; });
    }
    return false;
}
