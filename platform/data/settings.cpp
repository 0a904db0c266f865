#include "platform/data/settings.h"

#include <SDL.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "platform/core/log.h"

namespace tt {
namespace {

// The value column has no declared type, so SQLite keeps each value's own storage class. The type
// column is the variant index of SettingsStore::Value (0 int, 1 float, 2 string).
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";

// How long a write waits for another copy of the game holding the file before giving up.
constexpr int kBusyTimeoutMs = 2000;

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Something is there but it is not a plain file (a folder, a device...): never ours to open, rename or
// delete.
bool ThereButNotAFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// "file:" + path with the characters URIs reserve escaped, for opening with URI parameters.
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri;
}

// A key as it appears in a log line: long keys are cut short.
std::string Shown(const std::string& key) {
    constexpr std::size_t kShown = 60;
    if (key.size() <= kShown) return "'" + key + "'";
    return "'" + key.substr(0, kShown) + "...'";
}

// SQLite's message for the last failure on db, with the system's reason when there is one.
std::string Problem(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int sys = db ? sqlite3_system_errno(db) : 0;
    if (sys != 0 && (rc & 0xff) == SQLITE_CANTOPEN) text += std::string(" (") + std::strerror(sys) + ")";
    return text;
}

// Runs one statement to the end. firstValue, if given, receives the first column of the first row.
int Exec(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && firstValue) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            *firstValue = text ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Removes a file if it is there; false only when it is there and could not be removed.
bool RemoveIfThere(const std::string& path) {
    return unlink(path.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR;
}

constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

// Makes a new, empty settings file at path (which does not exist). It is built under another name and
// then linked into place, so path never holds a half-made file, whenever the game is killed.
bool CreateFresh(const std::string& path, std::string* problem) {
    // Log files left beside a missing database would be replayed into the new one.
    for (const char* suffix : kSidecars) {
        if (!RemoveIfThere(path + suffix)) {
            *problem = "cannot remove the old " + path + suffix + " (" + std::strerror(errno) + ")";
            return false;
        }
    }
    const std::string tmp = path + ".new";
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) RemoveIfThere(tmp + suffix);

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK) rc = Exec(db, kCreateTable);
    if (rc != SQLITE_OK) *problem = Problem(db, rc);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) {
        RemoveIfThere(tmp);
        return false;
    }
    // link() refuses to replace a file another copy of the game made meanwhile; rename() is for file
    // systems without hard links.
    if (link(tmp.c_str(), path.c_str()) == 0 || errno == EEXIST || rename(tmp.c_str(), path.c_str()) == 0) {
        RemoveIfThere(tmp);
        return true;
    }
    *problem = "cannot create " + path + " (" + std::strerror(errno) + ")";
    RemoveIfThere(tmp);
    return false;
}

// Moves a damaged file (and its log files) to aside, keeping it for anyone who wants to look.
bool MoveAside(const std::string& path, const std::string& aside, std::string* problem) {
    for (const char* suffix : kSidecars) RemoveIfThere(aside + suffix);
    if (rename(path.c_str(), aside.c_str()) != 0) {
        *problem = "cannot move it to " + aside + " (" + std::strerror(errno) + ")";
        return false;
    }
    // Best effort: CreateFresh removes any that stay behind.
    for (const char* suffix : kSidecars)
        if (Exists(path + suffix)) rename((path + suffix).c_str(), (aside + suffix).c_str());
    return true;
}

}  // namespace

enum class SettingsStore::OpenResult {
    Ok,           // open and loaded
    ReadOnly,     // loaded, but changes cannot be saved
    Damaged,      // not a usable settings file: move it aside
    Unavailable,  // could not be used now (locked, disk full, I/O error): leave it alone
};

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {
    const std::string memoryOnly = "; settings will only last until the game closes";
    std::string problem;
    // A folder (or anything else) where the file or one of its log files should be is somebody's:
    // leave it exactly as it is, and read the file itself if it can be.
    if (ThereButNotAFile(path_)) {
        LogWarning("the settings path " + path_ + " is not a file; leaving it alone" + memoryOnly);
        return;
    }
    for (const char* suffix : kSidecars) {
        if (!ThereButNotAFile(path_ + suffix)) continue;
        std::string reason = path_ + suffix + " is not a file";
        if (!Exists(path_) || !TryReadOnly()) reason += "; nothing read";
        LogWarning("settings file " + path_ + " cannot be used (" + reason + "); leaving it alone" + memoryOnly);
        return;
    }
    if (!Exists(path_)) {
        if (CreateFresh(path_, &problem) && TryOpen(&problem) == OpenResult::Ok) return;
        LogWarning("could not create settings file " + path_ + ": " + problem + memoryOnly);
        return;
    }
    switch (TryOpen(&problem)) {
        case OpenResult::Ok: return;
        case OpenResult::ReadOnly:
            LogWarning("settings file " + path_ + " is read-only" + memoryOnly);
            return;
        case OpenResult::Unavailable:
            // it may still be readable (a read-only folder, where its log files cannot be made)
            if (TryReadOnly()) {
                LogWarning("settings file " + path_ + " cannot be written (" + problem + ")" + memoryOnly);
                return;
            }
            LogWarning("could not open settings file " + path_ + ": " + problem + memoryOnly);
            return;
        case OpenResult::Damaged:
            // a file that reads fine where it cannot be written is not damaged: never move it aside
            if (TryReadOnly()) {
                LogWarning("settings file " + path_ + " cannot be written (" + problem + ")" + memoryOnly);
                return;
            }
            break;
    }
    const std::string aside = path_ + ".corrupt";
    std::string retryProblem;
    if (MoveAside(path_, aside, &retryProblem) && CreateFresh(path_, &retryProblem) &&
        TryOpen(&retryProblem) == OpenResult::Ok) {
        LogWarning("settings file " + path_ + " is damaged (" + problem + "); moved it to " + aside +
                   " and started a new one");
        return;
    }
    LogWarning("settings file " + path_ + " is damaged (" + problem + ") and could not be replaced (" +
               retryProblem + ")" + memoryOnly);
}

SettingsStore::~SettingsStore() { CloseDb(); }

bool SettingsStore::TryReadOnly() {
    // As it stands on disk, without touching it: read-only where the log files can be read, else as an
    // unchanging file (what a read-only folder allows).
    for (const char* uri : {"", "?immutable=1"}) {
        std::string name = FileUri(path_) + uri;
        int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        std::string check;
        if (rc == SQLITE_OK) rc = Exec(db_, "PRAGMA quick_check", &check);
        if (rc == SQLITE_OK && check == "ok" && ReadAll() == SQLITE_DONE) {
            CloseDb();
            return true;
        }
        CloseDb();
        values_.clear();
    }
    return false;
}

void SettingsStore::CloseDb() {
    sqlite3_finalize(put_);
    sqlite3_finalize(delete_);
    sqlite3_finalize(deleteAll_);
    put_ = delete_ = deleteAll_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Reads every row of ours into values_; SQLITE_DONE when all were read.
int SettingsStore::ReadAll() {
    sqlite3_stmt* all = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM settings", -1, &all, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(all, 0)));
        const int storage = sqlite3_column_type(all, 2);
        // Rows that do not look like ours (edited by hand, say) are left in the file but not read.
        switch (sqlite3_column_int(all, 1)) {
            case 0: {
                sqlite3_int64 v = sqlite3_column_int64(all, 2);
                if (storage == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
                    v <= std::numeric_limits<int>::max())
                    values_.insert_or_assign(std::move(key), Value(static_cast<int>(v)));
                break;
            }
            case 1:
                // SQLite stores NaN as NULL.
                if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)
                    values_.insert_or_assign(std::move(key),
                                             Value(static_cast<float>(sqlite3_column_double(all, 2))));
                else if (storage == SQLITE_NULL)
                    values_.insert_or_assign(std::move(key), Value(std::numeric_limits<float>::quiet_NaN()));
                break;
            case 2:
                if (storage == SQLITE_TEXT || storage == SQLITE_BLOB) {
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(all, 2));
                    values_.insert_or_assign(
                        std::move(key),
                        Value(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(all, 2)))));
                }
                break;
            default: break;
        }
    }
    sqlite3_finalize(all);
    return rc;
}

SettingsStore::OpenResult SettingsStore::TryOpen(std::string* problem) {
    auto fail = [&](int rc) {
        *problem = Problem(db_, rc);
        CloseDb();
        values_.clear();
        switch (rc & 0xff) {
            case SQLITE_NOTADB:
            case SQLITE_CORRUPT:
            case SQLITE_ERROR:  // a database, but not with our table in it
                return OpenResult::Damaged;
            // SQLITE_CANTOPEN: unreadable, or its log files cannot be made; not a reason to move it
            default: return OpenResult::Unavailable;
        }
    };

    // SQLite takes an empty file for a new database, but ours are never empty (see CreateFresh): something
    // else has cut this one short.
    struct stat st;
    if (stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
        *problem = "the file is empty";
        return OpenResult::Damaged;
    }

    // SQLite reads nothing until the first statement, so the checks below are what find a bad file.
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    const bool readOnly = sqlite3_db_readonly(db_, "main") == 1;

    if (!readOnly) {
        // Durability: each write is one transaction, appended to the write-ahead log and synced before
        // it returns. A kill mid-write leaves a log whose last transaction fails its checksum, and the
        // next open simply drops it. If the file system cannot do WAL, SQLite keeps its rollback
        // journal, which synchronous=FULL makes just as safe.
        if ((rc = Exec(db_, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc);
        if ((rc = Exec(db_, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);
    }
    std::string check;
    if ((rc = Exec(db_, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        fail(SQLITE_CORRUPT);
        *problem = check;
        return OpenResult::Damaged;
    }
    if (!readOnly) {
        if ((rc = Exec(db_, kCreateTable)) != SQLITE_OK) return fail(rc);
        const char* put = "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)";
        if ((rc = sqlite3_prepare_v2(db_, put, -1, &put_, nullptr)) != SQLITE_OK) return fail(rc);
        const char* del = "DELETE FROM settings WHERE key = ?1";
        if ((rc = sqlite3_prepare_v2(db_, del, -1, &delete_, nullptr)) != SQLITE_OK) return fail(rc);
        if ((rc = sqlite3_prepare_v2(db_, "DELETE FROM settings", -1, &deleteAll_, nullptr)) != SQLITE_OK)
            return fail(rc);
    }

    if ((rc = ReadAll()) != SQLITE_DONE) return fail(rc);

    if (readOnly) {
        CloseDb();  // keep what was read, in memory only
        return OpenResult::ReadOnly;
    }
    return OpenResult::Ok;
}

std::string SettingsStore::Write(sqlite3_stmt* stmt, const std::string* key, const Value* value) {
    int rc = SQLITE_OK;
    if (key) rc = sqlite3_bind_text(stmt, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
    if (value && rc == SQLITE_OK) {
        rc = sqlite3_bind_int(stmt, 2, static_cast<int>(value->index()));
        if (rc == SQLITE_OK) {
            if (const int* i = std::get_if<int>(value)) {
                rc = sqlite3_bind_int(stmt, 3, *i);
            } else if (const float* f = std::get_if<float>(value)) {
                rc = std::isnan(*f) ? sqlite3_bind_null(stmt, 3) : sqlite3_bind_double(stmt, 3, *f);
            } else {
                const std::string& s = std::get<std::string>(*value);
                rc = sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
        }
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    if (error.empty() && rc != SQLITE_DONE) error = sqlite3_errstr(rc);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);  // the bound text belongs to the caller
    return error;
}

void SettingsStore::Set(const std::string& key, Value value) {
    if (key.size() > kMaxKeyBytes) {
        LogWarning("setting key " + Shown(key) + " is " + std::to_string(key.size()) +
                   " bytes, longer than the " + std::to_string(kMaxKeyBytes) + " allowed; not saved");
        return;
    }
    if (const std::string* s = std::get_if<std::string>(&value); s && s->size() > kMaxValueBytes) {
        LogWarning("setting " + Shown(key) + " is " + std::to_string(s->size()) + " bytes, longer than the " +
                   std::to_string(kMaxValueBytes) + " allowed; not saved");
        return;
    }
    std::string warning;
    {
        std::lock_guard lock(mutex_);
        if (db_) {
            std::string error = Write(put_, &key, &value);
            if (!error.empty() && !writeFailing_)
                warning = "could not save setting " + Shown(key) + " to " + path_ + ": " + error +
                          "; it will only last until the game closes";
            writeFailing_ = !error.empty();
        }
        // Even when the file refused it, the game sees the new value for the rest of the session.
        values_.insert_or_assign(key, std::move(value));
    }
    if (!warning.empty()) LogWarning(warning);
}

void SettingsStore::DeleteKey(const std::string& key) {
    std::string warning;
    {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        if (it == values_.end()) return;  // nothing to delete (and too-long keys are never stored)
        if (db_) {
            std::string error = Write(delete_, &key, nullptr);
            if (!error.empty() && !writeFailing_)
                warning = "could not delete setting " + Shown(key) + " from " + path_ + ": " + error;
            writeFailing_ = !error.empty();
        }
        values_.erase(it);
    }
    if (!warning.empty()) LogWarning(warning);
}

void SettingsStore::DeleteAll() {
    std::string warning;
    {
        std::lock_guard lock(mutex_);
        if (db_) {
            std::string error = Write(deleteAll_, nullptr, nullptr);
            if (!error.empty() && !writeFailing_)
                warning = "could not delete the settings in " + path_ + ": " + error;
            writeFailing_ = !error.empty();
        }
        values_.clear();
    }
    if (!warning.empty()) LogWarning(warning);
}

bool SettingsStore::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.count(key) != 0;
}

int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    const int* v = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    const float* v = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    const std::string* v = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

void SettingsStore::SetInt(const std::string& key, int value) { Set(key, Value(value)); }
void SettingsStore::SetFloat(const std::string& key, float value) { Set(key, Value(value)); }
void SettingsStore::SetString(const std::string& key, const std::string& value) { Set(key, Value(value)); }

// --- the process-wide store ---

namespace {
std::mutex& StoreMutex() {
    static std::mutex m;
    return m;
}
std::unique_ptr<SettingsStore>& Store() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}
}  // namespace

// Stores are made and destroyed outside the lock: opening may log, and a log listener may read settings.
void Settings::Open(const std::string& path) {
    auto store = std::make_unique<SettingsStore>(path);
    {
        std::lock_guard lock(StoreMutex());
        Store().swap(store);
    }
    store.reset();  // the old one
}

SettingsStore& Settings::Get() {
    {
        std::lock_guard lock(StoreMutex());
        if (Store()) return *Store();
    }
    auto fresh = std::make_unique<SettingsStore>(DefaultPath());
    std::lock_guard lock(StoreMutex());
    if (!Store()) Store() = std::move(fresh);
    return *Store();
}

namespace {
std::pair<std::string, std::string>& Identity() {
    static std::pair<std::string, std::string> identity{"", "game"};
    return identity;
}
}  // namespace

void Settings::SetIdentity(std::string maker, std::string game) { Identity() = {std::move(maker), std::move(game)}; }

std::string Settings::DefaultPath() {
    const auto& [maker, game] = Identity();
    char* dir = SDL_GetPrefPath(maker.c_str(), game.c_str());
    if (!dir) {
        std::string file = game;
        std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return "./" + file + "-settings.db";
    }
    std::string path = std::string(dir) + "settings.db";
    SDL_free(dir);
    return path;
}

void Settings::Close() {
    std::unique_ptr<SettingsStore> old;
    {
        std::lock_guard lock(StoreMutex());
        old.swap(Store());
    }
}

bool Settings::HasKey(const std::string& key) { return Get().HasKey(key); }
void Settings::DeleteKey(const std::string& key) { Get().DeleteKey(key); }
void Settings::DeleteAll() { Get().DeleteAll(); }
int Settings::GetInt(const std::string& key, int defaultValue) { return Get().GetInt(key, defaultValue); }
float Settings::GetFloat(const std::string& key, float defaultValue) {
    return Get().GetFloat(key, defaultValue);
}
std::string Settings::GetString(const std::string& key, const std::string& defaultValue) {
    return Get().GetString(key, defaultValue);
}
void Settings::SetInt(const std::string& key, int value) { Get().SetInt(key, value); }
void Settings::SetFloat(const std::string& key, float value) { Get().SetFloat(key, value); }
void Settings::SetString(const std::string& key, const std::string& value) { Get().SetString(key, value); }

}  // namespace tt
