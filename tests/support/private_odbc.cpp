#include "private_odbc.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace {
// The installed drivers under their package names, with driver logging off: Debian's psqlODBC
// entry turns CommLog on, which leaves a log file in the temporary folder for every connection.
void WritePrivateDriverList(const std::string& path) {
    std::ifstream sys("/etc/odbcinst.ini");
    std::ofstream inst(path);
    std::string line;
    auto keyOf = [](const std::string& l) {
        std::string k = l.substr(0, l.find('='));
        k.erase(k.find_last_not_of(" \t\r") + 1);
        k.erase(0, k.find_first_not_of(" \t"));
        for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return k;
    };
    while (std::getline(sys, line)) {
        if (line.find('=') != std::string::npos && (keyOf(line) == "commlog" || keyOf(line) == "debug")) continue;
        inst << line << "\n";
        const size_t b = line.find_first_not_of(" \t");
        if (b != std::string::npos && line[b] == '[' && line.find("[ODBC]") == std::string::npos)
            inst << "CommLog=0\nDebug=0\n";
    }
}
}  // namespace

void UsePrivateOdbcFolder(const std::string& dir) {
    WritePrivateDriverList(dir + "/odbcinst.ini");
    ::setenv("ODBCSYSINI", dir.c_str(), 1);
    // Data sources go to the system file of this folder; the user file stays empty so none is listed twice.
    std::ofstream(dir + "/user-odbc.ini").close();
    ::setenv("ODBCINI", (dir + "/user-odbc.ini").c_str(), 1);
}
