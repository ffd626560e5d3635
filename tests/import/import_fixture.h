#pragma once
// Shared pieces of the archive reader's tests: a recording progress, a reader whose table
// classes a test can supply, a probe set that notes what the reader handed it, and a fixture
// with a private temporary directory, home directory and settings file.
#include "db/schema.h"
#include "db/table_class.h"
#include "export_file.h"
#include "import/import_export.h"
#include "platform/settings.h"
#include "platform/temp_dir.h"
#include "recording_msgbox.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// Records what the reader shows; a pump can press Cancel.
class RecordingProgress : public IImportProgress {
public:
    class Line : public IStatusSink {
    public:
        void SetStatus(const CString& text) override {
            texts.push_back(text);
            if (onStatus) onStatus(text);
            if (delay.count()) std::this_thread::sleep_for(delay);
        }
        std::vector<CString> texts;
        std::chrono::milliseconds delay{0};  // how long each record takes
        std::function<void(const CString&)> onStatus;  // as each text shows
    };

    void SetStatus(const CString& text) override { statuses.push_back(text); }
    IStatusSink* MergeStatusLine() override { return &mergeLine; }
    void PumpMessages() override {
        ++pumps;
        if (onPump) onPump(pumps);
    }

    std::vector<CString> statuses;
    Line mergeLine;
    int pumps = 0;
    std::function<void(int)> onPump;
};

// What the reader gave a set, noted when the set is released.
struct HandedValues {
    CString table, sectionName, version, uwi, logName, dbKind, wellUwi, wellName;
    int importMethod = 0;
    CDatabase* db = nullptr;
};

#define PROBE_COLUMNS(COL) COL(TEXT, UWI, 255, "")

class ProbeBase : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_PROBE", PROBE_COLUMNS)
    explicit ProbeBase(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }
};

// A set over any table with a UWI column. Its record is one string (a note, kept in `notes`);
// the row takes the header's UWI. The values handed over go to `handed` when it is released.
class ProbeSet : public ProbeBase {
public:
    ProbeSet(CString table, std::vector<HandedValues>* handed, std::vector<CString>* notes = nullptr)
        : m_table(std::move(table)), m_handed(handed), m_notes(notes) {}
    ~ProbeSet() override {
        if (m_handed)
            m_handed->push_back({m_table, m_strSectionName, m_strVersion, m_strUWI, m_strLogName, m_strDbKind,
                                 m_strWellUWI, m_strWellName, m_nImportMethod, m_pDatabase});
    }
    CString GetDefaultSQL() override { return m_table; }
    void Serialize(CArchive& ar) override {
        CString note = ar.ReadCString();
        if (m_notes) m_notes->push_back(note);
        m_UWI = m_strUWI;
    }

private:
    CString m_table;
    std::vector<HandedValues>* m_handed;
    std::vector<CString>* m_notes;
};

// A reader whose table classes a test may supply by class name, and that notes the calls of the
// well-symbol post-processing.
class TestReader : public CImportExport {
public:
    using Factory = std::function<std::unique_ptr<CExtRecordset>()>;
    std::map<CString, Factory> classes;  // class name -> set; others come from the registry
    std::vector<CString> wellSymbolCalls;

    bool ProcessWellSymbols(CString uwi) override {
        wellSymbolCalls.push_back(uwi);
        return true;
    }

protected:
    std::unique_ptr<CExtRecordset> CreateTableClass(const CString& className) override {
        auto it = classes.find(className);
        if (it != classes.end()) return it->second();
        return CImportExport::CreateTableClass(className);
    }
};

// A private temporary directory (also the process's TMPDIR while the test runs), a home
// directory and a settings file of the test's own.
class ReaderFixture {
protected:
    ReaderFixture() {
        const char* old = std::getenv("TMPDIR");
        if (old) m_oldTmp = old, m_hadTmp = true;
        m_tmp = m_work.Path() + "/tmp";
        m_home = m_work.Path() + "/home";
        fs::create_directories(m_tmp);
        fs::create_directories(m_home);
        setenv("TMPDIR", m_tmp.c_str(), 1);
        AppProfile().SetPath(m_work.Path() + "/settings.ini");
        AppProfile().WriteProfileString("General", "Home Directory", m_home);
    }
    ~ReaderFixture() {
        AppProfile().SetPath("");
        if (m_hadTmp)
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        if (m_movedHome) {
            if (m_hadHome)
                setenv("HOME", m_oldHome.c_str(), 1);
            else
                unsetenv("HOME");
        }
    }

    // Empties the "Home Directory" setting and points $HOME into the work folder for the rest of
    // the test; answers the station's default home that follows.
    std::string UseDefaultHome() {
        if (!m_movedHome) {
            const char* old = std::getenv("HOME");
            if (old) m_oldHome = old, m_hadHome = true;
            m_movedHome = true;
        }
        setenv("HOME", (m_work.Path() + "/user").c_str(), 1);
        AppProfile().WriteProfileString("General", "Home Directory", "");
        return m_work.Path() + "/user/tarnwick";
    }

    std::string Work() const { return m_work.Path(); }
    std::string Home() const { return m_home; }
    std::string ExpPath(const std::string& name = "test.exp") const { return m_work.Path() + "/" + name; }

    // What the reader left in the temporary directory (nothing, after any import).
    std::vector<std::string> TempLeft() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(m_tmp)) out.push_back(e.path().string());
        return out;
    }

    // Every file under a folder, relative to it.
    static std::vector<std::string> FilesUnder(const std::string& dir) {
        std::vector<std::string> out;
        if (!fs::exists(dir)) return out;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (!e.is_directory()) out.push_back(fs::relative(e.path(), dir).string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Writes the stream as an archive and points the reader at it.
    void PrepareFile(CImportExport& reader, const ExportWriter& w,
                     ziptest::Encryption enc = ziptest::Encryption::Aes256, const std::string& name = "test.exp") {
        WriteExportFile(ExpPath(name), w, enc);
        reader.m_strExpFile = ExpPath(name);
        reader.m_strPassword = kExportPassword;
    }

    tempdir::ScopedTempDir m_work;
    std::string m_tmp, m_home;

private:
    std::string m_oldTmp, m_oldHome;
    bool m_hadTmp = false, m_hadHome = false, m_movedHome = false;
};

// The reader on a database with every table, as the station imports with it.
class SchemaReaderTest : public ReaderFixture, public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        CreateSchema(Db(), false);
        m_reader.m_pDatabase = &Db();
        m_reader.m_strDbKind = "MICROSOFT JET";
        m_reader.m_strDbUnits = "M";
    }
    CImportExport m_reader;
    ScopedRecordingMessageBox m_boxes;
};

inline ExportHeader HeaderOf(const std::string& version, const std::string& uwi = "W1") {
    ExportHeader h;
    h.version = version;
    h.uwi = uwi;
    return h;
}

inline std::vector<unsigned char> BytesOf(const std::string& s) { return {s.begin(), s.end()}; }
