#pragma once
// Points unixODBC at a folder of the process's own: the installed drivers under their package
// names (from /etc/odbcinst.ini, with driver logging off), an empty user data-source file, and the folder's odbc.ini
// as the system one, so no data source of the machine is seen.
#include <string>

void UsePrivateOdbcFolder(const std::string& dir);
