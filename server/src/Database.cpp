#include "Database.h"

#include "PostgresDatabase.h"
#include "SqliteDatabase.h"

#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace velto::server {

namespace {

bool startsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

bool isPostgresUri(const std::string& location)
{
    return startsWith(location, "postgresql://") || startsWith(location, "postgres://");
}

} // namespace

std::unique_ptr<Database> Database::open(const std::string& location, const std::string& dataDir,
                                         int poolSize)
{
    if (location.empty()) {
        std::filesystem::create_directories(dataDir);
        // Tokens are hashed, but the directory still holds who signed in when: keep it private.
        ::chmod(dataDir.c_str(), 0700);
        return std::make_unique<SqliteDatabase>(dataDir + "/velto-server.sqlite3");
    }
    if (startsWith(location, "sqlite:")) {
        std::string path = location.substr(7);
        if (path.empty()) {
            throw std::invalid_argument("sqlite: needs a file path, such as sqlite:/srv/velto.db");
        }
        return std::make_unique<SqliteDatabase>(path);
    }
    if (isPostgresUri(location)) {
        return std::make_unique<PostgresDatabase>(location, poolSize);
    }
    throw std::invalid_argument("the database is sqlite:PATH or a postgresql:// URI");
}

std::string Database::describe(const std::string& location, const std::string& dataDir)
{
    if (location.empty()) {
        return "sqlite:" + dataDir + "/velto-server.sqlite3";
    }
    if (!isPostgresUri(location)) {
        return location;
    }
    // postgresql://user:password@host/db?password=…: drop both kinds of password.
    auto authority = location.find("://") + 3;
    auto authorityEnd = location.find_first_of("/?", authority);
    std::string head = location.substr(0, authority);
    std::string hosts =
        location.substr(authority, authorityEnd == std::string::npos ? std::string::npos
                                                                     : authorityEnd - authority);
    std::string rest = authorityEnd == std::string::npos ? "" : location.substr(authorityEnd);
    auto at = hosts.rfind('@');
    if (at != std::string::npos) {
        std::string user = hosts.substr(0, at);
        auto colon = user.find(':');
        if (colon != std::string::npos) {
            user.erase(colon);
        }
        hosts = user + "@" + hosts.substr(at + 1);
    }
    auto query = rest.find('?');
    if (query != std::string::npos) {
        std::string path = rest.substr(0, query);
        std::string kept;
        std::size_t pos = query + 1;
        while (pos <= rest.size()) {
            auto amp = rest.find('&', pos);
            std::string item =
                rest.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
            if (!item.empty() && !startsWith(item, "password=")) {
                kept += (kept.empty() ? "?" : "&") + item;
            }
            if (amp == std::string::npos) {
                break;
            }
            pos = amp + 1;
        }
        rest = path + kept;
    }
    return head + hosts + rest;
}

} // namespace velto::server
