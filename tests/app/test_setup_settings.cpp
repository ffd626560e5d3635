// The import settings: defaults, scrambled passwords, and the setup dialog's input checks.
#include "app/station/resource.h"
#include "app/station/setup_settings.h"
#include "app_test_util.h"

#include "platform/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// AppProfile is shared by every test, so SetUp points it at an INI file in a temporary folder.
// TearDown restores the earlier path so later tests do not read this one.
class SetupSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = AppProfile().GetPath();
        AppProfile().SetPath(m_dir / "TARNWICK32.INI");
    }
    void TearDown() override { AppProfile().SetPath(m_previous); }
    TempDir m_dir;
    std::string m_previous;
};

TEST_F(SetupSettingsTest, DefaultsWithoutASection) {
    // A home with or without a trailing slash yields the same export folder, with no doubled
    // slash.
    for (const char* home : {"/srv/tarnwick", "/srv/tarnwick/"}) {
        SCOPED_TRACE(home);
        AppProfile().WriteProfileString("General", "Home Directory", home);
        CSetupSettings s;
        s.LoadSettings();
        EXPECT_EQ(s.m_strHomeDir, home);
        EXPECT_EQ(s.m_strExportDir, "/srv/tarnwick/Export");
        EXPECT_EQ(s.m_strPassword1, "");
        EXPECT_EQ(s.m_strPassword2, "");
        EXPECT_EQ(s.m_strPassword3, "");
        EXPECT_EQ(s.m_nImportInterval, 5);
        EXPECT_EQ(s.m_nFileHistory, 7);
    }
}

// With no Home Directory entry, the home falls back to DefaultHomeDirectory. The HOME comparison
// runs only when HOME is set, non-empty and not the root.
TEST_F(SetupSettingsTest, HomeDefaultsToTheUsersTarnwickFolder) {
    CSetupSettings s;
    s.LoadSettings();
    EXPECT_EQ(s.m_strHomeDir, DefaultHomeDirectory());
    EXPECT_EQ(s.m_strExportDir, DefaultHomeDirectory() + "/Export");
    const char* home = std::getenv("HOME");
    if (home && *home && std::string(home) != "/") {
        EXPECT_EQ(DefaultHomeDirectory(), std::string(home) + "/tarnwick");
    }
}

TEST_F(SetupSettingsTest, SavedSettingsReadBackAndPasswordsAreNotStoredInClear) {
    AppProfile().WriteProfileString("General", "Home Directory", "/home/op/tarnwick");
    CSetupSettings out;
    out.m_strExportDir = "/data/exports";
    out.m_strPassword1 = "Quill-Pass-1";
    out.m_strPassword2 = "with space\\and;=[x]";
    out.m_strPassword3 = "grüß";
    // Loading takes the stored 0 as it is, although the dialog's check would refuse it.
    out.m_nImportInterval = 0;  // not checked when loading
    out.m_nFileHistory = 30;
    out.SaveSettings();

    // The passwords must not appear in clear text, and the file must be readable by its owner
    // alone (0600).
    const std::string file = ReadFile(m_dir / "TARNWICK32.INI");
    EXPECT_THAT(file, Not(HasSubstr("Quill-Pass-1")));
    EXPECT_THAT(file, Not(HasSubstr("with space")));
    struct stat st {};
    ASSERT_EQ(::stat((m_dir / "TARNWICK32.INI").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Reload makes the read-back come from the file on disk rather than from values cached by the
    // save.
    AppProfile().Reload();
    CSetupSettings in;
    in.LoadSettings();
    EXPECT_EQ(in.m_strExportDir, "/data/exports");
    EXPECT_EQ(in.m_strPassword1, "Quill-Pass-1");
    EXPECT_EQ(in.m_strPassword2, "with space\\and;=[x]");
    EXPECT_EQ(in.m_strPassword3, "grüß");
    EXPECT_EQ(in.m_nImportInterval, 0);
    EXPECT_EQ(in.m_nFileHistory, 30);
}

// A read-only settings file makes SaveSettings return false, and LastError names the path. The
// file is left untouched, but a later LoadSettings in the same run still returns the saved
// interval 9.
TEST_F(SetupSettingsTest, ARefusingSettingsFileSaysSoAndTheValuesHoldForTheRun) {
    const std::string path = m_dir / "TARNWICK32.INI";
    WriteFile(path, "; kept as it is\n[Ferrund Settings]\nImport Interval=5\n");
    ::chmod(path.c_str(), 0444);
    AppProfile().Reload();
    CSetupSettings out;
    out.m_strExportDir = "/data/exports";
    out.m_nImportInterval = 9;
    EXPECT_FALSE(out.SaveSettings());
    EXPECT_THAT(AppProfile().LastError(), HasSubstr(path));
    EXPECT_EQ(ReadFile(path), "; kept as it is\n[Ferrund Settings]\nImport Interval=5\n");
    CSetupSettings in;
    in.LoadSettings();
    EXPECT_EQ(in.m_nImportInterval, 9);
}

// An export directory equal to the home reads back as the home's "Export" subfolder.
TEST_F(SetupSettingsTest, AnExportDirectoryEqualToHomeReadsBackAsItsExportFolder) {
    AppProfile().WriteProfileString("General", "Home Directory", "/home/op/tarnwick");
    CSetupSettings out;
    out.m_strExportDir = "/home/op/tarnwick";
    out.SaveSettings();
    CSetupSettings in;
    in.LoadSettings();
    EXPECT_EQ(in.m_strExportDir, "/home/op/tarnwick/Export");
}

TEST(PasswordScrambling, EachFieldHasItsOwnConstantAndItRoundTrips) {
    const CString plain = "Quill-Pass-1";
    const CString a = CSetupSettings::ScramblePassword(plain, kPasswordConstant1);
    const CString b = CSetupSettings::ScramblePassword(plain, kPasswordConstant2);
    const CString c = CSetupSettings::ScramblePassword(plain, kPasswordConstant3);
    EXPECT_NE(a, plain);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(CSetupSettings::UnscramblePassword(a, kPasswordConstant1), plain);
    EXPECT_EQ(CSetupSettings::UnscramblePassword(b, kPasswordConstant2), plain);
    EXPECT_EQ(CSetupSettings::UnscramblePassword(c, kPasswordConstant3), plain);
    // Adding the constant to each byte: 'A' + 0x1D is '^'.
    EXPECT_EQ(CSetupSettings::ScramblePassword("A", kPasswordConstant1), "^");
}

// Every byte from 1 to 255 scrambles into characters between 0x21 and 0x7E, so the stored form
// holds no space, control or line end and fits on one INI line. It still round-trips, as does a
// 150-character input.
TEST(PasswordScrambling, StoredFormIsOneLineOfPrintableText) {
    std::string every;
    for (int i = 1; i < 256; ++i) every += static_cast<char>(i);
    const CString stored = CSetupSettings::ScramblePassword(every, kPasswordConstant2);
    for (unsigned char ch : stored) EXPECT_TRUE(ch > 0x20 && ch < 0x7F) << int(ch);
    EXPECT_EQ(CSetupSettings::UnscramblePassword(stored, kPasswordConstant2), every);
    const CString longer(150, 'p');
    EXPECT_EQ(CSetupSettings::UnscramblePassword(CSetupSettings::ScramblePassword(longer, 7), 7), longer);
}

TEST(DialogInteger, AcceptsWhatTheFieldAccepts) {
    EXPECT_EQ(ParseDialogInteger("5"), 5);
    EXPECT_EQ(ParseDialogInteger("  12 "), 12);
    EXPECT_EQ(ParseDialogInteger("-3"), -3);
    EXPECT_EQ(ParseDialogInteger("+7"), 7);
    // Refused inputs: empty text, blanks, letters, a decimal, a trailing letter, a bare sign, and
    // a number too large for an int.
    for (const char* bad : {"", "  ", "abc", "1.5", "5m", "-", "99999999999"}) EXPECT_EQ(ParseDialogInteger(bad), std::nullopt) << bad;
}

struct ValidationCase {
    SetupFields fields;
    // Any other value is the dialog control the refusal must name.
    int control;  // 0: accepted
    const char* text;
};

// This lets gtest print a readable description of each case in its failure messages.
void PrintTo(const ValidationCase& c, std::ostream* os) {
    *os << "interval=" << c.fields.importInterval << " history=" << c.fields.fileHistory << " control=" << c.control;
}

class SetupValidation : public ::testing::TestWithParam<ValidationCase> {};

// "/" is an existing folder, so only the interval, history and first password vary. The second and
// third passwords are empty.
SetupFields Fields(const char* interval, const char* history, const char* p1 = "pw") {
    return SetupFields{"/", p1, "", "", interval, history};
}

TEST_P(SetupValidation, RefusesWithTheFieldsText) {
    const ValidationCase& c = GetParam();
    CSetupSettings out;
    // Seeding -99 reveals whether a refused validation wrote any value into out.
    out.m_nImportInterval = -99;
    auto problem = ValidateSetup(c.fields, out);
    if (c.control == 0) {
        ASSERT_FALSE(problem.has_value()) << problem->text;
        EXPECT_EQ(out.m_strExportDir, c.fields.exportDir);
        EXPECT_EQ(out.m_strPassword1, c.fields.password1);
        EXPECT_EQ(out.m_nImportInterval, *ParseDialogInteger(c.fields.importInterval));
        EXPECT_EQ(out.m_nFileHistory, *ParseDialogInteger(c.fields.fileHistory));
    } else {
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->control, c.control);
        EXPECT_EQ(problem->text, c.text);
        EXPECT_EQ(out.m_nImportInterval, -99);  // nothing taken over
    }
}

// The interval must be 1 to 120 and the history 0 to 30. A password may have 20 characters,
// counted as characters: 20 "ä" in 40 bytes pass. The export folder is checked before the other
// fields, and the password before the interval and history.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupValidation,
    ::testing::Values(ValidationCase{Fields("5", "7"), 0, ""}, ValidationCase{Fields("1", "0"), 0, ""},
                      ValidationCase{Fields("120", "30", "12345678901234567890"), 0, ""},
                      ValidationCase{Fields("0", "7"), IDC_IMPORT_INTERVAL, "Enter an integer between 1 and 120."},
                      ValidationCase{Fields("121", "7"), IDC_IMPORT_INTERVAL, "Enter an integer between 1 and 120."},
                      ValidationCase{Fields("5", "31"), IDC_FILE_HISTORY, "Enter an integer between 0 and 30."},
                      ValidationCase{Fields("5", "-1"), IDC_FILE_HISTORY, "Enter an integer between 0 and 30."},
                      ValidationCase{Fields("five", "7"), IDC_IMPORT_INTERVAL, "Enter an integer."},
                      ValidationCase{Fields("5", ""), IDC_FILE_HISTORY, "Enter an integer."},
                      ValidationCase{Fields("0", "99", "123456789012345678901"), IDC_SETUP_PASSWORD1,
                                     "Enter no more than 20 characters."},
                      ValidationCase{SetupFields{"/", "", "", "ääääääääääääääääääää", "5", "7"}, 0, ""},
                      // The export directory comes first, and must name an existing folder.
                      ValidationCase{SetupFields{"", "pw", "", "", "0", "7"}, IDC_EXPORT_DIR,
                                     "No export file directory is set: enter the folder the export files arrive in."},
                      ValidationCase{SetupFields{"/no/such/folder", "pw", "", "", "5", "7"}, IDC_EXPORT_DIR,
                                     "The export file directory \"/no/such/folder\" does not exist."},
                      ValidationCase{SetupFields{"/dev/null", "pw", "", "", "5", "7"}, IDC_EXPORT_DIR,
                                     "The export file directory \"/dev/null\" is not a folder."}));

}  // namespace
