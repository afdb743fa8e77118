// winsdmp: dumps the name records of a WINS server's database as
// comma-separated lines on standard output.
//   winsdmp SERVER  the database "$WINSDMP_DIR/SERVER.dat"
//   winsdmp         the local Samba WINS server's database, if there is one
#include "os/StandardDescriptors.h"
#include "winsdmp/WinsDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

const char* const kLocalDatabase = "/var/lib/samba/wins.dat";

int dump(const std::string& path, std::string_view server)
{
    // Samba replaces the file by a rename: it is opened anew on every run.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "winsdmp: cannot read " << path << '\n';
        return 1;
    }
    const int64_t now = std::time(nullptr);
    std::size_t number = 0;
    winsdmp::ForEachWinsRecord(in, [&](const winsdmp::WinsRecord& record) {
        for (const std::string& line : winsdmp::DumpLines(record, ++number, now, server))
            std::cout << line << "\r\n";
    });
    std::cout.flush();
    return std::cout ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The database must not take the number of a closed standard descriptor:
    // what the tool writes to that one would be written into it.
    os::OpenClosedStandardDescriptors();
    std::ios::sync_with_stdio(false);
    if (argc > 2) {
        std::cerr << "usage: winsdmp [SERVER]\n";
        return 2;
    }
    if (argc == 1) {
        std::error_code error;
        if (!std::filesystem::exists(kLocalDatabase, error))
            return 0;
        return dump(kLocalDatabase, "");
    }
    const std::string server = argv[1];
    const char* folder = std::getenv("WINSDMP_DIR");
    const std::string path = winsdmp::FindServerDatabase(folder ? folder : "", server);
    if (path.empty()) {
        std::cerr << "winsdmp: no WINS database for server " << server << '\n';
        return 1;
    }
    return dump(path, server);
}
