#include "private_odbc.h"

#include <cstdlib>
#include <fstream>

void UsePrivateOdbcFolder(const std::string& dir) {
    {
        std::ifstream sys("/etc/odbcinst.ini");
        std::ofstream inst(dir + "/odbcinst.ini");
        inst << sys.rdbuf();
    }
    ::setenv("ODBCSYSINI", dir.c_str(), 1);
    // Data sources go to the system file of this folder; the user file stays empty so none is listed twice.
    std::ofstream(dir + "/user-odbc.ini").close();
    ::setenv("ODBCINI", (dir + "/user-odbc.ini").c_str(), 1);
}
