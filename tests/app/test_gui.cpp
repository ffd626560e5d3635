// The desktop program under X (Xvfb in CI): its windows run in this process and are driven
// with simulated mouse and keyboard input; the second-instance test starts the real binary.
#ifdef FERRUND_GUI_TESTS

#include "app/connect_dlg.h"
#include "app/ferrund_app.h"
#include "app/ferrund_doc.h"
#include "app/ferrund_view.h"
#include "app/log_frame.h"
#include "app/main_frame.h"
#include "app/progress_dlg.h"
#include "app/setup_dlg.h"
#include "app/station/resource.h"
#include "app/station/export_files.h"
#include "app/station/setup_settings.h"
#include "app/tools/well_export.h"
#include "app/wx_support.h"
#include "app_test_util.h"
#include "db/schema.h"
#include "platform/settings.h"
#include "private_desktop.h"
#include "recording_msgbox.h"
#include "test_db.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/dcmemory.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/dcscreen.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <pwd.h>

#include <cctype>
#include <chrono>
#include <map>
#include <set>
#include <functional>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

constexpr char kSamplePassword[] = "Sample-Pass-1";

// The user's own folder of recently used files, as the toolkit would find it without ours.
std::string UserDataHome() {
    static const std::string dir = [] {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        if (xdg && *xdg) return std::string(xdg);
        const passwd* pw = ::getpwuid(::getuid());
        return std::string(pw ? pw->pw_dir : std::getenv("HOME") ? std::getenv("HOME") : "") + "/.local/share";
    }();
    return dir;
}

// The toolkit of this process works in a home and session of its own (and so does every program
// it starts), removed when the process ends.
const std::string& PrivateDesktopDir() {
    static TempDir dir;
    return dir.Path();
}

CFerrundApp* StartWx() {
    static bool started = false;
    static bool tried = false;
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    if (!tried) {
        tried = true;
        UserDataHome();
        ::mkdir((PrivateDesktopDir() + "/home").c_str(), 0700);
        for (const auto& [key, value] : PrivateDesktopEnvironment(PrivateDesktopDir()))
            ::setenv(key.c_str(), value.c_str(), 1);
        wxApp::SetInstance(new CFerrundApp);
        started = wxEntryStart(argc, argv);
    }
    return started ? &FerrundApp() : nullptr;
}

// Lets the windows work until done() holds or a generous limit passes.
bool PumpUntil(const std::function<bool()>& done, int limitMs = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        wxYield();
        wxTheApp->ProcessIdle();
        wxMilliSleep(10);
    }
    return true;
}

void PumpFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    PumpUntil([&] { return std::chrono::steady_clock::now() > end; }, ms + 1000);
}

// Runs an action on the first shown window of type T, from inside whatever loop runs then
// (a dialog's modal loop, typically). The action runs once.
template <class T>
class WhenShown {
public:
    explicit WhenShown(std::function<void(T*)> action) : m_action(std::move(action)) {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows) {
                if (auto* t = dynamic_cast<T*>(w); t && t->IsShown()) {
                    m_timer.Stop();
                    m_ran = true;
                    m_action(t);
                    return;
                }
            }
        });
        m_timer.Start(50);
    }
    ~WhenShown() { m_timer.Stop(); }
    bool Ran() const { return m_ran; }

private:
    std::function<void(T*)> m_action;
    wxTimer m_timer;
    bool m_ran = false;
};

// Simulated input, as a person would give it.
void ClickOn(wxWindow* w) {
    wxUIActionSimulator sim;
    const wxRect r = w->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    wxYield();
    sim.MouseClick();
    wxYield();
}

void TypeInto(wxTextCtrl* field, const std::string& text) {
    ClickOn(field);
    field->SetFocus();
    wxYield();
    field->SelectAll();
    wxUIActionSimulator sim;
    sim.Text(text.c_str());
    PumpUntil([&] { return FromWx(field->GetValue()) == text; }, 3000);
}

void SaveScreenshot(wxWindow* w, const std::string& path) {
    w->Update();
    const wxRect r = w->GetScreenRect();
    wxBitmap bmp(r.width, r.height);
    wxMemoryDC mem(bmp);
    wxScreenDC screen;
    mem.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    mem.SelectObject(wxNullBitmap);
    bmp.SaveFile(path, wxBITMAP_TYPE_PNG);
}

class GuiStation : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display (DISPLAY is unset): the desktop tests need one; scripts/test starts Xvfb.";
        m_app = StartWx();
        ASSERT_NE(m_app, nullptr) << "wxWidgets could not open the display " << std::getenv("DISPLAY");

        TestOdbc::Init();  // before the first connection, so the driver manager reads our data sources
        for (const char* d : {"exe", "home", "export", "run"}) ::mkdir((m_dir / d).c_str(), 0700);
        // One database file per process, emptied for every test: the driver manager keeps
        // what it read of the data sources, so their entry must not change between tests.
        m_db = TestOdbc::Dir() + "/gui-station.sqlite";
        {
            CDatabase db;
            db.OpenEx("DRIVER=SQLite3;Database=" + m_db);
            CreateSchema(db, true);
        }
        TestOdbc::WriteDataSources({{"TARNWICK_GUI", "Tarnwick GUI test", "SQLite3", "Database=" + m_db}});

        m_previousProfile = AppProfile().GetPath();
        CProfile ini(m_dir / "exe/TARNWICK32.INI");
        ini.WriteProfileString("General", "Home Directory", m_dir / "home");
        ini.WriteProfileString(kSetupSection, "Export File Directory", m_dir / "export");
        ini.WriteProfileString(kSetupSection, "Password1",
                               CSetupSettings::ScramblePassword(kSamplePassword, kPasswordConstant1));
        ini.WriteProfileInt(kSetupSection, "Import Interval", 5);
        ini.WriteProfileInt(kSetupSection, "File History", 7);

        m_env.exeDir = m_dir.Path() + "/exe/";
        m_env.runtimeDir = m_dir / "run";
    }

    void TearDown() override {
        if (!m_app) return;
        m_app->CloseStation();
        PumpFor(100);
        for (wxWindow* w : wxTopLevelWindows) w->Destroy();
        PumpFor(100);
        AppProfile().SetPath(m_previousProfile);
    }

    // Starts the station and logs on through the connect dialog.
    bool Connect(const std::string& password = "secret") {
        WhenShown<CConnectDatabaseDlg> driver([&](CConnectDatabaseDlg* dlg) {
            m_listedSources.clear();
            for (unsigned i = 0; i < dlg->m_listDataSources->GetCount(); ++i)
                m_listedSources.push_back(FromWx(dlg->m_listDataSources->GetString(i)));
            m_passwordMasked = dlg->m_editPassword->HasFlag(wxTE_PASSWORD);
            TypeInto(dlg->m_editPassword, password);
            ClickOn(dlg->FindWindow(IDC_CONNECT));
            // A refused logon keeps the dialog open: give up rather than wait for a person.
            if (!PumpUntil([dlg] { return !dlg->IsShown(); }, 5000)) dlg->EndModal(wxID_CANCEL);
        });
        const bool ok = m_app->InitInstance(m_env);
        return ok && driver.Ran() && m_app->MainFrame() != nullptr;
    }

    CFerrundView* View() const {
        wxView* v = m_app->DocManager() ? m_app->DocManager()->GetAnyUsableView() : nullptr;
        return wxDynamicCast(v, CFerrundView);
    }
    std::string Log() const { return ReadFile(m_dir / "home/ferrund.log"); }
    std::string Export(const std::string& name) const { return m_dir.Path() + "/export/" + name; }

    void Command(int id) {
        wxCommandEvent ev(wxEVT_MENU, id);
        m_app->MainFrame()->ProcessWindowEvent(ev);
    }
    bool Checked(int id) {
        wxUpdateUIEvent ev(id);
        m_app->MainFrame()->ProcessWindowEvent(ev);
        return ev.GetSetChecked() && ev.GetChecked();
    }

    bool Enabled(int id) {
        wxUpdateUIEvent ev(id);
        m_app->MainFrame()->ProcessWindowEvent(ev);
        return !ev.GetSetEnabled() || ev.GetEnabled();
    }
    // Every log window open, over all log documents.
    size_t Views() const {
        size_t n = 0;
        if (m_app->DocManager())
            for (wxDocument* doc : m_app->DocManager()->GetDocumentsVector()) n += doc->GetViewsVector().size();
        return n;
    }
    CFerrundView* ActiveView() const {
        auto* child = m_app->MainFrame() ? wxDynamicCast(m_app->MainFrame()->GetActiveChild(), CLogFrame) : nullptr;
        return child ? wxDynamicCast(child->GetView(), CFerrundView) : nullptr;
    }
    // A key pressed while the active log window has the keyboard.
    void PressKeyInLog(int key, int modifiers) {
        CFerrundView* view = ActiveView();
        ASSERT_NE(view, nullptr);
        view->Edit()->SetFocus();
        wxYield();
        wxUIActionSimulator sim;
        sim.Char(key, modifiers);
        wxYield();
    }
    void PutWellExport(const std::string& name, const std::string& uwi) {
        WellExport e;
        e.uwi = uwi;
        ziptest::WriteFileBytes(Export(name), WellExportArchive(e));
    }
    static std::string OkLine(const std::string& file) {
        return FormatLogLine(std::tm{}, "ok", file, "", "Sample Log [Tarnwick Sample 1]").substr(19);
    }

    TempDir m_dir;
    std::string m_db;
    std::string m_previousProfile;
    StartupEnvironment m_env;
    CFerrundApp* m_app = nullptr;
    ScopedRecordingMessageBox m_boxes;
    std::vector<CString> m_listedSources;
    bool m_passwordMasked = false;
};

TEST_F(GuiStation, ConnectStartImportStop) {
    WellExport good;
    good.uwi = "GUI-1";
    ziptest::WriteFileBytes(Export("GOOD.EXP"), WellExportArchive(good));
    WellExport wrong;
    wrong.uwi = "GUI-2";
    wrong.password = "not-configured";
    ziptest::WriteFileBytes(Export("wrong.exp"), WellExportArchive(wrong));
    ziptest::WriteFileBytes(Export("busy.exp"), WellExportArchive(good));
    FileHolder holder(Export("busy.exp"));
    ASSERT_TRUE(holder.Running());

    ASSERT_TRUE(Connect()) << ::testing::PrintToString(m_boxes.Texts());
    EXPECT_THAT(m_listedSources, ElementsAre("TARNWICK_GUI (Tarnwick GUI test)"));
    EXPECT_TRUE(m_passwordMasked);
    EXPECT_EQ(m_app->m_strDataSource, "TARNWICK_GUI");
    EXPECT_EQ(m_app->m_strUnits, "M");
    EXPECT_EQ(FromWx(m_app->MainFrame()->GetTitle()), kAppTitle);
    EXPECT_TRUE(m_app->MainFrame()->IsShown());
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(Exists(Export("oldfiles")));
    EXPECT_TRUE(Exists(Export("badfiles")));
    EXPECT_THAT(Log(), HasSubstr(" Start      "));

    // Nothing is imported before the interval's fifth minute, whatever else ticks meanwhile.
    PumpFor(1500);
    EXPECT_EQ(m_app->m_nTickCount, 0);
    EXPECT_TRUE(Exists(Export("GOOD.EXP")));
    EXPECT_TRUE(Checked(ID_IMPORT_START));
    EXPECT_FALSE(Checked(ID_IMPORT_STOP));

    // Start from the toolbar: a pass at once.
    wxToolBar* tb = m_app->MainFrame()->GetToolBar();
    ASSERT_NE(tb, nullptr);
    wxCommandEvent start(wxEVT_TOOL, ID_IMPORT_START);
    start.SetEventObject(tb);
    tb->HandleWindowEvent(start);

    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr(FormatLogLine(std::tm{}, "ok", "good.exp", "", "Sample Log [Tarnwick Sample 1]").substr(19)));
    EXPECT_THAT(log, HasSubstr(FormatLogLine(std::tm{}, "FAILED", "wrong.exp",
                                             "Wrong password. Password may be case sensitive.", "")
                                   .substr(19)));
    EXPECT_THAT(log, HasSubstr(FormatLogLine(std::tm{}, "WAIT", "busy.exp", "File access error. Try again later.",
                                             kOpenElsewhereText)
                                   .substr(19)));
    EXPECT_TRUE(Exists(Export("oldfiles/GOOD.EXP")));
    EXPECT_FALSE(Exists(Export("GOOD.EXP")));
    EXPECT_TRUE(Exists(Export("badfiles/wrong.exp")));
    EXPECT_FALSE(Exists(Export("wrong.exp")));
    EXPECT_TRUE(Exists(Export("busy.exp")));
    EXPECT_EQ(m_app->m_strRunState, "start");
    EXPECT_THAT(FromWx(View()->Edit()->GetValue()), HasSubstr("good.exp"));
    // Kept as a test artefact: the main window after a pass.
    SaveScreenshot(m_app->MainFrame(), std::string(FERRUND_BINARY_DIR) + "/main-window.png");
    {
        CDatabase db;
        db.OpenEx("DRIVER=SQLite3;Database=" + m_db);
        auto names = db.QueryColumn("SELECT WELL_NAME FROM TQ_WELL WHERE UWI = ?", {SqlValue::MakeText("GUI-1")});
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].value_or(""), "Tarnwick Sample 1");
        EXPECT_TRUE(db.QueryColumn("SELECT UWI FROM TQ_WELL WHERE UWI = ?", {SqlValue::MakeText("GUI-2")}).empty());
    }

    // Stop from the menu: no pass at the interval's tick; the waiting file stays.
    Command(ID_IMPORT_STOP);
    EXPECT_EQ(m_app->m_strRunState, "stop");
    EXPECT_TRUE(Checked(ID_IMPORT_STOP));
    EXPECT_FALSE(Checked(ID_IMPORT_START));
    EXPECT_THAT(Log(), HasSubstr(" Stop       "));
    ziptest::WriteFileBytes(Export("later.exp"), WellExportArchive(good));
    m_app->m_nTickCount = m_app->m_nImportInterval - 1;
    View()->OnTimer(IDT_IMPORT_TIMER);
    EXPECT_TRUE(Exists(Export("later.exp")));
    EXPECT_EQ(m_app->m_nTickCount, 0);

    // F1 without a help file beside the program.
    m_boxes.Clear();
    Command(wxID_HELP);
    EXPECT_THAT(m_boxes.Texts(), ElementsAre("Failed to launch help."));
}

// The toolkit notes the log file among the recently used files: in this process's own home,
// never in the user's.
TEST_F(GuiStation, TheLogGoesIntoThePrivateRecentFilesNotTheUsers) {
    ASSERT_TRUE(Connect());
    const std::string own = PrivateDesktopEnvironment(PrivateDesktopDir()).at("XDG_DATA_HOME") + "/recently-used.xbel";
    EXPECT_TRUE(PumpUntil([&] { return ReadFile(own).find(m_dir / "home/ferrund.log") != std::string::npos; }, 5000));
    // Other programs of the user may write there meanwhile: only this log's entry counts.
    const std::string users = ReadFile(UserDataHome() + "/recently-used.xbel");
    EXPECT_EQ(users.find(m_dir.Path()), std::string::npos) << "the user's recently-used.xbel names this test's log";
}

TEST_F(GuiStation, SetupRefusesBadValuesWithTheirTexts) {
    ASSERT_TRUE(Connect());
    m_boxes.Clear();
    std::vector<bool> stayedOpen;
    bool masked = false;
    WhenShown<CSetupDlg> driver([&](CSetupDlg* dlg) {
        masked = dlg->Field(IDC_SETUP_PASSWORD1)->HasFlag(wxTE_PASSWORD);
        EXPECT_EQ(FromWx(dlg->Field(IDC_SETUP_PASSWORD1)->GetValue()), kSamplePassword);
        auto tryOk = [&](int control, const std::string& text) {
            dlg->Field(control)->ChangeValue(ToWx(text));
            ClickOn(dlg->FindWindow(wxID_OK));
            stayedOpen.push_back(dlg->IsShown() && dlg->IsModal());
        };
        tryOk(IDC_IMPORT_INTERVAL, "0");
        tryOk(IDC_IMPORT_INTERVAL, "121");
        dlg->Field(IDC_IMPORT_INTERVAL)->ChangeValue("2");
        tryOk(IDC_FILE_HISTORY, "31");
        dlg->Field(IDC_FILE_HISTORY)->ChangeValue("3");
        tryOk(IDC_SETUP_PASSWORD2, std::string(21, 'p'));
        dlg->Field(IDC_SETUP_PASSWORD2)->ChangeValue("");
        TypeInto(dlg->Field(IDC_SETUP_PASSWORD3), "Third-Pass");
        ClickOn(dlg->FindWindow(wxID_OK));
    });
    Command(ID_OPTIONS_SETUP);
    ASSERT_TRUE(driver.Ran());
    EXPECT_TRUE(masked);
    EXPECT_THAT(m_boxes.Texts(),
                ElementsAre("Enter an integer between 1 and 120.", "Enter an integer between 1 and 120.",
                            "Enter an integer between 0 and 30.", "Enter no more than 20 characters."));
    EXPECT_THAT(stayedOpen, ElementsAre(true, true, true, true));
    // OK with valid values: the application takes them, the file keeps the passwords scrambled.
    EXPECT_EQ(m_app->m_nImportInterval, 2);
    EXPECT_EQ(m_app->m_nFileHistory, 3);
    EXPECT_EQ(m_app->m_strPassword3, "Third-Pass");
    EXPECT_EQ(m_app->m_strExportDir, m_dir.Path() + "/export/");
    const std::string ini = ReadFile(m_dir / "exe/TARNWICK32.INI");
    EXPECT_THAT(ini, HasSubstr("Import Interval=2"));
    EXPECT_THAT(ini, ::testing::Not(HasSubstr("Third-Pass")));
}

TEST_F(GuiStation, CancelledConnectEndsTheProgram) {
    WhenShown<CConnectDatabaseDlg> driver([](CConnectDatabaseDlg* dlg) { ClickOn(dlg->FindWindow(wxID_CANCEL)); });
    EXPECT_TRUE(m_app->InitInstance(m_env));
    EXPECT_TRUE(driver.Ran());
    EXPECT_EQ(m_app->QuitCode(), 0);
    EXPECT_EQ(m_app->MainFrame(), nullptr);
    EXPECT_THAT(m_boxes.Texts(), ElementsAre("Failed to connect to database."));
}

TEST_F(GuiStation, SecondInstanceRaisesTheFirstAndEnds) {
    ASSERT_TRUE(Connect());
    const int before = m_app->RaiseRequests();

    // The real program, as a user would start it a second time.
    const std::string runtime = m_dir / "run";
    std::string xdg = "XDG_RUNTIME_DIR=" + runtime;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) env.emplace_back(*e);
    env.push_back(xdg);
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string prog = FERRUND_APP_BINARY;
    char* argv[] = {prog.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    int status = -1;
    const bool ended = PumpUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "the second instance did not end by itself";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(PumpUntil([&] { return m_app->RaiseRequests() > before; }));
    EXPECT_TRUE(m_app->MainFrame()->IsShown());
}

TEST_F(GuiStation, StartUpRefusesAnEmptyOrMissingExportDirectory) {
    // Run from a folder of old files: nothing may be made or removed there.
    TempDir cwd;
    const std::string previous = std::filesystem::current_path();
    ASSERT_EQ(::chdir(cwd.Path().c_str()), 0);
    const std::string ini = m_dir / "exe/TARNWICK32.INI";
    for (const std::string& setting : {std::string(), m_dir / "gone"}) {
        SCOPED_TRACE("\"" + setting + "\"");
        CProfile(ini).WriteProfileString(kSetupSection, "Export File Directory", setting);
        m_boxes.Clear();
        EXPECT_FALSE(Connect());
        EXPECT_EQ(m_app->MainFrame(), nullptr);
        ASSERT_EQ(m_boxes.Texts().size(), 1u);
        const std::string text = m_boxes.Texts()[0];
        EXPECT_THAT(text, HasSubstr(setting.empty() ? "No export file directory is set"
                                                    : "\"" + setting + "\" does not exist"));
        EXPECT_THAT(text, HasSubstr(ini));
        m_app->CloseStation();
    }
    ASSERT_EQ(::chdir(previous.c_str()), 0);
    EXPECT_FALSE(Exists(cwd / "badfiles"));
    EXPECT_FALSE(Exists(cwd / "oldfiles"));
    EXPECT_FALSE(Exists(m_dir / "gone"));
}

TEST_F(GuiStation, ALockFolderThatIsNotPrivateEndsStartUpWithItsReason) {
    ::mkdir((m_dir / "real-run").c_str(), 0700);
    ::symlink((m_dir / "real-run").c_str(), (m_dir / "linked-run").c_str());
    m_env.runtimeDir = CSingleInstance::PrivateFolder(m_dir / "linked-run", &m_env.runtimeDirProblem);
    WhenShown<CConnectDatabaseDlg> driver([](CConnectDatabaseDlg* dlg) { dlg->EndModal(wxID_CANCEL); });
    EXPECT_FALSE(m_app->InitInstance(m_env));
    PumpFor(200);
    EXPECT_FALSE(driver.Ran());
    EXPECT_EQ(m_app->MainFrame(), nullptr);
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_THAT(m_boxes.Texts()[0], HasSubstr("\"" + m_dir / "linked-run" + "\""));
    EXPECT_FALSE(Exists(m_dir / "real-run/" + kInstanceLockName));
}

TEST_F(GuiStation, SetupOnAReadOnlySettingsFileSaysSo) {
    ASSERT_TRUE(Connect());
    const std::string ini = m_dir / "exe/TARNWICK32.INI";
    const std::string before = ReadFile(ini);
    ::chmod(ini.c_str(), 0444);
    m_boxes.Clear();
    WhenShown<CSetupDlg> driver([&](CSetupDlg* dlg) {
        dlg->Field(IDC_IMPORT_INTERVAL)->ChangeValue("3");
        ClickOn(dlg->FindWindow(wxID_OK));
    });
    Command(ID_OPTIONS_SETUP);
    ASSERT_TRUE(driver.Ran());
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_THAT(m_boxes.Texts()[0], HasSubstr("\"" + ini + "\" could not be written: it is read-only"));
    EXPECT_EQ(ReadFile(ini), before);
    // The new value holds for this run all the same.
    EXPECT_EQ(m_app->m_nImportInterval, 3);
}

#ifdef __WXGTK__
// Clicks a native widget where it is on the screen.
void ClickOnNative(WXWidget handle) {
    // The window's layout settles first (a menu bar that changes with the active window moves it).
    PumpFor(500);
    auto* widget = static_cast<GtkWidget*>(handle);
    // A widget without a window of its own is placed within the window it draws on.
    GtkAllocation at;
    gtk_widget_get_allocation(widget, &at);
    int ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &ox, &oy);
    if (gtk_widget_get_has_window(widget)) at.x = at.y = 0;
    wxUIActionSimulator sim;
    sim.MouseMove(ox + at.x + at.width / 2, oy + at.y + at.height / 2);
    wxYield();
    sim.MouseClick();
    wxYield();
}
#endif

TEST_F(GuiStation, LogWindowsCloseByTheirCloseButtonKeysAndCommandButTheLastStays) {
    ASSERT_TRUE(Connect());
    m_boxes.Clear();

    struct {
        const char* how;
        std::function<void()> close;
    } ways[] = {
        {"Ctrl+W", [&] { PressKeyInLog('w', wxMOD_CONTROL); }},
        {"Ctrl+F4", [&] { PressKeyInLog(WXK_F4, wxMOD_CONTROL); }},
        {"File > Close", [&] { Command(wxID_CLOSE); }},
#ifdef __WXGTK__
        {"the tab's close button",
         [&] {
             auto* frame = wxDynamicCast(m_app->MainFrame()->GetActiveChild(), CLogFrame);
             ASSERT_NE(frame, nullptr);
             ASSERT_NE(frame->CloseButton(), nullptr);
             ClickOnNative(frame->CloseButton());
         }},
#endif
    };
    for (size_t i = 0; i < std::size(ways); ++i) Command(ID_WINDOW_NEW);
    ASSERT_EQ(Views(), std::size(ways) + 1);
    for (const auto& way : ways) {
        const size_t before = Views();
        way.close();
        EXPECT_TRUE(PumpUntil([&] { return Views() == before - 1; }, 5000)) << way.how;
    }
    ASSERT_EQ(Views(), 1u);

    // The last log window runs the passes: it stays, and the status bar says how to end the station.
    wxStatusBar* status = m_app->MainFrame()->GetStatusBar();
    for (const auto& way : ways) {
        status->SetStatusText(kIdleStatusText);
        way.close();
        PumpFor(300);
        EXPECT_EQ(Views(), 1u) << way.how;
        EXPECT_EQ(FromWx(status->GetStatusText()), kLastLogWindowText) << way.how;
    }
    EXPECT_TRUE(Enabled(ID_IMPORT_START));
    EXPECT_TRUE(Enabled(ID_IMPORT_STOP));
    PutWellExport("after.exp", "GUI-A");
    Command(ID_IMPORT_START);
    EXPECT_THAT(Log(), HasSubstr(OkLine("after.exp")));
    EXPECT_TRUE(m_boxes.Texts().empty()) << ::testing::PrintToString(m_boxes.Texts());
}

// The letter after "&" in a menu label, upper-cased; 0 when it has none.
char Mnemonic(const wxString& label) {
    const int amp = label.Find('&');
    return amp == wxNOT_FOUND || static_cast<size_t>(amp) + 1 >= label.length()
               ? 0
               : static_cast<char>(std::toupper(static_cast<unsigned char>(label[amp + 1].GetValue())));
}

TEST_F(GuiStation, EveryMenuOfTheLogWindowHasItsOwnMnemonic) {
    ASSERT_TRUE(Connect());
    auto* frame = wxDynamicCast(m_app->MainFrame()->GetActiveChild(), CLogFrame);
    ASSERT_NE(frame, nullptr);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::set<char> titles;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        const wxString title = bar->GetMenuLabel(i);
        SCOPED_TRACE(FromWx(title));
        const char key = Mnemonic(title);
        EXPECT_NE(key, 0);
        EXPECT_TRUE(titles.insert(key).second);
    }
    // The import commands are reached with the keyboard too: Alt+I, S starts a pass.
    for (const char* menu : {"Import", "Options"}) {
        const int index = bar->FindMenu(menu);
        ASSERT_NE(index, wxNOT_FOUND) << menu;
        std::set<char> items;
        for (const wxMenuItem* item : bar->GetMenu(static_cast<size_t>(index))->GetMenuItems()) {
            SCOPED_TRACE(FromWx(item->GetItemLabel()));
            const char key = Mnemonic(item->GetItemLabel());
            EXPECT_NE(key, 0);
            EXPECT_TRUE(items.insert(key).second);
        }
    }
}

TEST_F(GuiStation, TheReadOnlyLogOffersCopyButNeitherCutNorPaste) {
    ASSERT_TRUE(Connect());
    CFerrundView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    // Something to cut and something to paste, were the log editable.
    view->Edit()->SetFocus();
    view->Edit()->SelectAll();
    ASSERT_TRUE(view->Edit()->CanCopy());
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject("pasted"));
        wxTheClipboard->Close();
    }
    EXPECT_TRUE(Enabled(wxID_COPY));
    EXPECT_FALSE(Enabled(wxID_CUT));
    EXPECT_FALSE(Enabled(wxID_PASTE));
    const wxString before = view->Edit()->GetValue();
    PressKeyInLog('v', wxMOD_CONTROL);
    PressKeyInLog('x', wxMOD_CONTROL);
    EXPECT_EQ(view->Edit()->GetValue(), before);
}

TEST_F(GuiStation, AnUntitledLogWindowLeavesEveryOutcomeToTheStationLog) {
    PutWellExport("new.exp", "GUI-N");
    ASSERT_TRUE(Connect());
    m_boxes.Clear();
    Command(wxID_NEW);
    ASSERT_EQ(Views(), 2u);
    ASSERT_NE(ActiveView(), nullptr);
    ASSERT_TRUE(ActiveView()->GetDocument()->LogPath().empty()) << "the untitled window is the active one";

    Command(ID_IMPORT_START);
    EXPECT_TRUE(m_boxes.Texts().empty()) << ::testing::PrintToString(m_boxes.Texts());
    EXPECT_THAT(Log(), HasSubstr(OkLine("new.exp")));
    EXPECT_TRUE(Exists(Export("oldfiles/new.exp")));
    // The station's own window shows the line as well.
    bool shown = false;
    for (wxDocument* doc : m_app->DocManager()->GetDocumentsVector())
        for (wxView* v : doc->GetViewsVector())
            if (auto* view = wxDynamicCast(v, CFerrundView); view && !view->GetDocument()->LogPath().empty())
                shown = FromWx(view->Edit()->GetValue()).find("new.exp") != std::string::npos;
    EXPECT_TRUE(shown);
}

// A second window on the log, closed while its pass runs: the pass stops after the current file,
// the status bar says so meanwhile, then the window closes; the files left stay for a later pass.
TEST_F(GuiStation, ClosingTheLogWindowOfAPassStopsItAfterTheCurrentFile) {
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "pass-%02d.exp", i);
        names.push_back(name);
        PutWellExport(names.back(), "GUI-P" + std::to_string(i));
    }
    ASSERT_TRUE(Connect());
    Command(ID_WINDOW_NEW);
    ASSERT_EQ(Views(), 2u);
    bool openDuringPass = false;
    std::string statusDuringPass;
    WhenShown<CProgressDlg> closer([&](CProgressDlg*) {
        Command(wxID_CLOSE);
        openDuringPass = Views() == 2;
        statusDuringPass = FromWx(m_app->MainFrame()->GetStatusBar()->GetStatusText());
    });
    Command(ID_IMPORT_START);
    ASSERT_TRUE(closer.Ran()) << "the pass ended before the close could be tried";
    EXPECT_TRUE(openDuringPass);
    EXPECT_EQ(statusDuringPass, kStoppingAfterFileText);

    const std::string log = Log();
    size_t imported = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const bool logged = log.find(OkLine(name)) != std::string::npos;
        // The imported ones come first, in the pass's order; the others were not looked at.
        if (logged) {
            EXPECT_EQ(imported, i) << name;
            ++imported;
        }
        EXPECT_EQ(Exists(Export("oldfiles/" + name)), logged) << name;
        EXPECT_NE(Exists(Export(name)), logged) << name;
    }
    EXPECT_GE(imported, 1u);
    EXPECT_LT(imported, names.size()) << "the pass went on to its end";
    EXPECT_TRUE(PumpUntil([&] { return Views() == 1; }, 5000));
    EXPECT_EQ(FromWx(m_app->MainFrame()->GetStatusBar()->GetStatusText()), kIdleStatusText);
    EXPECT_TRUE(m_app->MainFrame()->IsShown());
}

TEST_F(GuiStation, EveryHelpCommandOpensTheManualAsF1Does) {
    ASSERT_TRUE(Connect());
    // No manual beside the program here: each says so the same way.
    for (int id : {int(wxID_HELP), int(wxID_HELP_CONTEXT), ID_HELP_FINDER, ID_HELP_USING, ID_DEFAULT_HELP}) {
        m_boxes.Clear();
        Command(id);
        EXPECT_THAT(m_boxes.Texts(), ElementsAre("Failed to launch help.")) << id;
    }
}

TEST_F(GuiStation, SetupShowsEveryLabelApartFromItsBoxAndWholePasswords) {
    ASSERT_TRUE(Connect());
    WhenShown<CSetupDlg> driver([&](CSetupDlg* dlg) {
        std::vector<wxWindow*> labels, boxes;
        for (wxWindow* w : dlg->GetChildren()) {
            if (wxDynamicCast(w, wxStaticText)) labels.push_back(w);
            else if (wxDynamicCast(w, wxTextCtrl)) boxes.push_back(w);
        }
        EXPECT_EQ(labels.size(), 8u);
        EXPECT_EQ(boxes.size(), 6u);
        for (wxWindow* label : labels) {
            const wxString text = label->GetLabel();
            EXPECT_GE(label->GetSize().x, label->GetTextExtent(text).x) << text << " is cut";
            wxRect apart = label->GetRect();
            apart.Inflate(2, 0);
            for (wxWindow* box : boxes)
                EXPECT_FALSE(apart.Intersects(box->GetRect())) << text << " touches box " << box->GetId();
        }
        // The longest password the dialog takes shows whole.
        for (int id : {IDC_SETUP_PASSWORD1, IDC_SETUP_PASSWORD2, IDC_SETUP_PASSWORD3}) {
            wxTextCtrl* field = dlg->Field(id);
            const wxString longest(wxUniChar(0x25CF), kSetupPasswordLimit);
            EXPECT_GE(field->GetClientSize().x, field->GetTextExtent(longest).x) << id;
        }
        dlg->EndModal(wxID_CANCEL);
    });
    Command(ID_OPTIONS_SETUP);
    EXPECT_TRUE(driver.Ran());
}

TEST_F(GuiStation, MessageBoxesShowTheIconTheirTypeAsksFor) {
    struct {
        unsigned type;
        bool icon;
    } cases[] = {{MB_OK | MB_ICONERROR, true},
                 {MB_OK | MB_ICONEXCLAMATION, true},
                 {MB_YESNO | MB_ICONQUESTION, true},
                 {MB_OK | MB_ICONINFORMATION, true},
                 {MB_OK, false}};
    for (const auto& c : cases) {
        bool shownIcon = false;
        WhenShown<wxGenericMessageDialog> look([&](wxGenericMessageDialog* dlg) {
            for (wxWindow* w : dlg->GetChildren())
                if (auto* bmp = wxDynamicCast(w, wxStaticBitmap); bmp && bmp->GetBitmap().IsOk()) shownIcon = true;
            dlg->EndModal(wxID_OK);
        });
        CWxMessageBox().Show(nullptr, "File Error: 2", "Ferrund", c.type);
        EXPECT_TRUE(look.Ran()) << c.type;
        EXPECT_EQ(shownIcon, c.icon) << c.type;
    }
}

// The boxes shown now that wait for nobody, oldest first.
std::vector<wxDialog*> OpenModelessBoxes() {
    std::vector<wxDialog*> boxes;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dlg = dynamic_cast<wxDialog*>(w); dlg && dlg->IsShown() && !dlg->IsModal() && !dlg->IsBeingDeleted())
            boxes.push_back(dlg);
    return boxes;
}

// What a person reads in a box: every shown text, top to bottom.
std::vector<std::string> ShownTexts(wxWindow* box) {
    std::vector<std::string> texts;
    for (wxWindow* w : box->GetChildren())
        if (auto* t = wxDynamicCast(w, wxStaticText); t && t->IsShown()) texts.push_back(FromWx(t->GetLabelText()));
    return texts;
}

// A box nobody has to answer: it shows at once with its icon and button and the call returns; the
// same box again is counted in the open one; its button closes it, and a new one can then show.
TEST_F(GuiStation, AModelessBoxShowsWithoutWaitingAndOnlyOnce) {
    auto open = OpenModelessBoxes;
    CWxMessageBox boxes;
    boxes.ShowModeless("Failed to open /home/x & y", "Ferrund", MB_OK | MB_ICONERROR);
    ASSERT_EQ(open().size(), 1u);
    wxDialog* box = open()[0];
    EXPECT_FALSE(box->IsModal());
    EXPECT_EQ(FromWx(box->GetTitle()), "Ferrund");
    EXPECT_THAT(ShownTexts(box), ElementsAre("Failed to open /home/x & y"));
    bool icon = false;
    for (wxWindow* w : box->GetChildren())
        if (auto* bmp = wxDynamicCast(w, wxStaticBitmap); bmp && bmp->GetBitmap().IsOk()) icon = true;
    EXPECT_TRUE(icon);
    auto* ok = wxDynamicCast(box->FindWindow(wxID_OK), wxButton);
    boxes.ShowModeless("Failed to open /home/x & y", "Ferrund", MB_OK | MB_ICONERROR);
    EXPECT_EQ(open().size(), 1u);

    ASSERT_NE(ok, nullptr);
    ClickOn(ok);
    EXPECT_TRUE(PumpUntil([&] { return open().empty(); }, 5000));
    boxes.ShowModeless("Failed to open /home/x", "Ferrund", MB_OK | MB_ICONERROR);
    EXPECT_EQ(open().size(), 1u);
    boxes.ShowModeless("Failed to open /home/y", "Ferrund", MB_OK | MB_ICONERROR);
    ASSERT_EQ(open().size(), 1u);
    EXPECT_THAT(ShownTexts(open()[0]), ElementsAre("Failed to open /home/x", "and 1 more; see the log"));
    for (wxDialog* dlg : open()) dlg->Close();
    EXPECT_TRUE(PumpUntil([&] { return open().empty(); }, 5000));
}

// A pass of many refused files: one window per caption, which counts the boxes of its caption that
// came while it was open and grows to show the count; closed (by its button, Escape, Return or its
// close box), it is forgotten, and the next box of its caption opens a window of its own.
TEST_F(GuiStation, ModelessBoxesOfOneCaptionShareOneWindow) {
    const std::string version = "Version Error: 2016.0.2.0  restricted", write = "Write Error";
    CWxMessageBox boxes;
    for (int i = 1; i <= 5; ++i) {
        boxes.ShowModeless("Newer version\nPlease update to 2017.0.0." + std::to_string(i), version, MB_OK | MB_ICONERROR);
        if (i % 2 == 0) boxes.ShowModeless("Failed to write W" + std::to_string(i), write, MB_OK);
    }
    PumpFor(100);
    std::map<std::string, wxDialog*> byCaption;
    for (wxDialog* box : OpenModelessBoxes()) byCaption[FromWx(box->GetTitle())] = box;
    ASSERT_EQ(OpenModelessBoxes().size(), 2u);
    ASSERT_EQ(byCaption.size(), 2u);
    wxDialog* versionBox = byCaption[version];
    ASSERT_NE(versionBox, nullptr);
    EXPECT_THAT(ShownTexts(versionBox),
                ElementsAre("Newer version\nPlease update to 2017.0.0.1", "and 4 more; see the log"));
    // The count line is inside the window, not cut off.
    wxWindow* countLine = nullptr;
    for (wxWindow* w : versionBox->GetChildren())
        if (auto* t = wxDynamicCast(w, wxStaticText); t && t->GetLabelText() == "and 4 more; see the log") countLine = t;
    ASSERT_NE(countLine, nullptr);
    EXPECT_TRUE(versionBox->GetClientRect().Contains(countLine->GetRect())) << countLine->GetRect().x;
    ASSERT_NE(byCaption[write], nullptr);
    EXPECT_THAT(ShownTexts(byCaption[write]), ElementsAre("Failed to write W2", "and 1 more; see the log"));

    // Each way of closing a box forgets it: the next box of its caption opens anew, with no count.
    const std::vector<std::function<void(wxDialog*)>> closings = {
        [](wxDialog* box) {
            box->Raise();
            wxYield();
            ClickOn(box->FindWindow(wxID_OK));
        },
        [](wxDialog* box) {
            box->Raise();
            box->FindWindow(wxID_OK)->SetFocus();
            wxYield();
            wxUIActionSimulator().Char(WXK_ESCAPE);
        },
        [](wxDialog* box) {
            box->Raise();
            box->FindWindow(wxID_OK)->SetFocus();
            wxYield();
            wxUIActionSimulator().Char(WXK_RETURN);
        },
        [](wxDialog* box) { box->Close(); },
    };
    auto versionBoxes = [&] {
        std::vector<wxDialog*> found;
        for (wxDialog* box : OpenModelessBoxes())
            if (FromWx(box->GetTitle()) == version) found.push_back(box);
        return found;
    };
    for (size_t i = 0; i < closings.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(versionBoxes().size(), 1u);
        closings[i](versionBoxes()[0]);
        EXPECT_TRUE(PumpUntil([&] { return versionBoxes().empty(); }, 5000));
        EXPECT_EQ(OpenModelessBoxes().size(), 1u) << "the other caption's box stays";
        boxes.ShowModeless("Again " + std::to_string(i), version, MB_OK | MB_ICONERROR);
        ASSERT_EQ(versionBoxes().size(), 1u);
        EXPECT_THAT(ShownTexts(versionBoxes()[0]), ElementsAre("Again " + std::to_string(i)));
    }
    for (wxDialog* dlg : OpenModelessBoxes()) dlg->Close();
    EXPECT_TRUE(PumpUntil([&] { return OpenModelessBoxes().empty(); }, 5000));
}

}  // namespace

#endif  // FERRUND_GUI_TESTS
