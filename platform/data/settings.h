#pragma once
// The game's saved settings: a small key-value store (the first-run mark, the chosen vehicle, how often
// each map was played) kept in one SQLite file in the player's preferences folder.
//
// Every value has one type (int, float or string). Setting a key with another type replaces the old
// value; reading a key with the wrong type gives the default, so a typo in a type never turns "3" into
// 3 behind anyone's back.
//
// Writes are saved before SetX/DeleteKey returns: each one is its own transaction in a write-ahead
// log with synchronous=FULL, so the game can be killed at any moment (a child pulling the tablet's
// plug, the OS killing us in the background) and the next launch sees every change that returned.
//
// A damaged settings file never stops the game: it is moved aside to PATH.corrupt, a new one is
// started, and one warning goes to the log. If no file can be used at all, the store keeps working in
// memory for the rest of the session. Reads are served from an in-memory copy. A store may be used from
// several threads.
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace tt {

class SettingsStore {
public:
    // Longest key and value accepted; longer ones are refused with a warning and change nothing.
    static constexpr std::size_t kMaxKeyBytes = 1024;
    static constexpr std::size_t kMaxValueBytes = 1024 * 1024;

    // Opens (creating if needed) the settings file at path. Never throws; a file that cannot be used
    // gives exactly one warning and an empty store (see above).
    explicit SettingsStore(std::string path);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    const std::string& path() const { return path_; }
    // False when changes are only kept in memory because the file could not be used.
    bool persistent() const { return db_ != nullptr; }

private:
    using Value = std::variant<int, float, std::string>;
    enum class OpenResult;
    bool TryReadOnly();
    int ReadAll();

    OpenResult TryOpen(std::string* problem);
    void CloseDb();
    void Set(const std::string& key, Value value);
    // Runs one prepared write with the key (and value) bound; returns an error text or "" on success.
    std::string Write(sqlite3_stmt* stmt, const std::string* key, const Value* value);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    std::map<std::string, Value, std::less<>> values_;
    bool writeFailing_ = false;  // a failed write warns once, until a write succeeds again
    mutable std::mutex mutex_;
};

// The process-wide store the game uses. Open(path) picks the file (the command line's --prefs FILE);
// otherwise the first use opens DefaultPath(). Open and Close are for start-up, shutdown and tests:
// they invalidate references returned by Get().
class Settings {
public:
    static void Open(const std::string& path);
    static SettingsStore& Get();
    // settings.db in SDL's preferences folder for the maker and game the game names at start-up, or
    // ./GAME-settings.db when there is none.
    static std::string DefaultPath();
    static void SetIdentity(std::string maker, std::string game);
    static void Close();

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
};

}  // namespace tt
