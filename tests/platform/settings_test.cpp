#include "platform/data/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder per test, and the warnings logged while it runs.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tt-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        listener_ = tt::AddLogListener([this](tt::LogLevel level, const std::string& line) {
            if (level == tt::LogLevel::Warning) warnings_.push_back(line);
        });
    }
    void TearDown() override {
        tt::RemoveLogListener(listener_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
    int listener_ = 0;
    std::vector<std::string> warnings_;
};

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(SettingsTest, EveryTypeRoundTripsThroughReopen) {
    const std::string path = Path("settings.db");
    const std::string longestKey(tt::SettingsStore::kMaxKeyBytes, 'k');
    const std::string largestValue(tt::SettingsStore::kMaxValueBytes, 'v');
    const std::string sqlKey = "a'; DROP TABLE x; --";
    const std::string sqlValue = "'); DELETE FROM settings; -- 100% \"done\" ?1 %s";
    {
        tt::SettingsStore store(path);
        EXPECT_TRUE(store.persistent());
        store.SetInt("zero", 0);
        store.SetInt("min", INT_MIN);
        store.SetInt("max", INT_MAX);
        store.SetFloat("third", 1.0f / 3.0f);
        store.SetFloat("negZero", -0.0f);
        store.SetFloat("inf", INFINITY);
        store.SetFloat("nan", NAN);
        store.SetString("empty", "");
        store.SetString("größe 🚗", "grün ✓");
        store.SetString(sqlKey, sqlValue);
        store.SetString("", "empty key");
        store.SetInt(longestKey, 7);
        store.SetString("big", largestValue);
    }
    tt::SettingsStore store(path);
    EXPECT_EQ(store.GetInt("zero", -1), 0);
    EXPECT_EQ(store.GetInt("min"), INT_MIN);
    EXPECT_EQ(store.GetInt("max"), INT_MAX);
    EXPECT_EQ(store.GetFloat("third"), 1.0f / 3.0f);
    EXPECT_TRUE(std::signbit(store.GetFloat("negZero", 1.0f)));
    EXPECT_EQ(store.GetFloat("inf"), INFINITY);
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_EQ(store.GetString("größe 🚗"), "grün ✓");
    EXPECT_EQ(store.GetString(sqlKey), sqlValue);
    EXPECT_EQ(store.GetString(""), "empty key");
    EXPECT_EQ(store.GetInt(longestKey), 7);
    EXPECT_EQ(store.GetString("big"), largestValue);
    EXPECT_FALSE(store.HasKey("x"));
    EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(SettingsTest, TypesAreStrictAndTheLastSetWins) {
    const std::string path = Path("settings.db");
    {
        tt::SettingsStore store(path);
        store.SetInt("i", 5);
        store.SetFloat("f", 2.5f);
        store.SetString("s", "7");
        // Each getter of another type gives its default, never a converted value.
        EXPECT_EQ(store.GetFloat("i", -1.0f), -1.0f);
        EXPECT_EQ(store.GetString("i", "d"), "d");
        EXPECT_EQ(store.GetInt("f", -1), -1);
        EXPECT_EQ(store.GetString("f", "d"), "d");
        EXPECT_EQ(store.GetInt("s", -1), -1);
        EXPECT_EQ(store.GetFloat("s", -1.0f), -1.0f);

        store.SetString("i", "five");
        store.SetInt("f", 3);
    }
    tt::SettingsStore store(path);
    EXPECT_EQ(store.GetInt("i", -1), -1);
    EXPECT_EQ(store.GetString("i"), "five");
    EXPECT_EQ(store.GetFloat("f", -1.0f), -1.0f);
    EXPECT_EQ(store.GetInt("f"), 3);
}

TEST_F(SettingsTest, DeletesAreSaved) {
    const std::string path = Path("settings.db");
    const std::string sqlKey = "a'; DROP TABLE x; --";
    {
        tt::SettingsStore store(path);
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetInt(sqlKey, 3);
        store.DeleteKey("b");
        store.DeleteKey(sqlKey);
        store.DeleteKey("never set");
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_EQ(store.GetInt("b", -1), -1);
    }
    {
        tt::SettingsStore store(path);
        EXPECT_TRUE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_FALSE(store.HasKey(sqlKey));
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("a"));
        store.SetInt("after", 4);
    }
    tt::SettingsStore store(path);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("after"), 4);
    EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(SettingsTest, OversizeKeysAndValuesAreRefused) {
    const std::string path = Path("settings.db");
    const std::string tooLongKey(tt::SettingsStore::kMaxKeyBytes + 1, 'k');
    {
        tt::SettingsStore store(path);
        store.SetString("name", "Pip");
        store.SetString("name", std::string(tt::SettingsStore::kMaxValueBytes + 1, 'x'));
        store.SetInt(tooLongKey, 1);
        EXPECT_EQ(warnings_.size(), 2u);
        EXPECT_EQ(store.GetString("name"), "Pip");
        EXPECT_FALSE(store.HasKey(tooLongKey));
    }
    tt::SettingsStore store(path);
    EXPECT_EQ(store.GetString("name"), "Pip");
    EXPECT_FALSE(store.HasKey(tooLongKey));
    EXPECT_LT(fs::file_size(path), 64u * 1024u);
}

// A real store with enough in it to fill several pages, closed cleanly.
void MakeStore(const std::string& path) {
    tt::SettingsStore store(path);
    for (int i = 0; i < 200; ++i) store.SetString("k" + std::to_string(i), std::string(100, 'a' + i % 26));
}

TEST_F(SettingsTest, BadFilesGiveOneWarningAndAWorkingEmptyStore) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        bool fresh_file;  // whether a new file takes the bad one's place (else it is left as it is)
        bool needs_non_root = false;
    };
    const Case cases[] = {
        {"empty file", [](const std::string& p) { WriteFile(p, ""); }, true},
        {"random bytes",
         [](const std::string& p) {
             std::mt19937 rng(7);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = static_cast<char>(rng());
             WriteFile(p, bytes);
         },
         true},
        {"truncated store",
         [](const std::string& p) {
             MakeStore(p);
             fs::resize_file(p, fs::file_size(p) / 2);
         },
         true},
        {"another program's database",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE settings(name, colour); INSERT INTO settings VALUES('k0', 1)",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         true},
        {"directory", [](const std::string& p) { fs::create_directory(p); }, false},
        {"socket",
         [](const std::string& p) {
             int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             ASSERT_LT(p.size(), sizeof addr.sun_path);
             std::strcpy(addr.sun_path, p.c_str());
             ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
             close(fd);
         },
         false},
        {"unreadable store",
         [](const std::string& p) {
             MakeStore(p);
             fs::permissions(p, fs::perms::none);
         },
         true, /*needs_non_root=*/true},
        {"folder that is a file",
         [](const std::string& p) {
             const fs::path folder = fs::path(p).parent_path();
             fs::remove(folder);
             WriteFile(folder.string(), "not a folder");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_non_root && geteuid() == 0) continue;  // root reads any file
        fs::path caseDir = dir_ / c.name;
        fs::create_directory(caseDir);
        const std::string path = (caseDir / "settings.db").string();
        c.make(path);
        warnings_.clear();
        {
            tt::SettingsStore store(path);
            ASSERT_EQ(warnings_.size(), 1u);
            EXPECT_NE(warnings_[0].find(path), std::string::npos) << warnings_[0];
            EXPECT_FALSE(store.HasKey("k0"));
            EXPECT_EQ(store.persistent(), c.fresh_file);
            store.SetString("k0", "hello");
            EXPECT_EQ(store.GetString("k0"), "hello");
        }
        if (!c.fresh_file) {
            // what is there is somebody's: nothing is renamed or deleted
            EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".corrupt")));
            continue;
        }
        // The bad file is kept aside and the next launch starts cleanly with what this one saved.
        EXPECT_TRUE(fs::exists(fs::symlink_status(path + ".corrupt")));
        warnings_.clear();
        tt::SettingsStore again(path);
        EXPECT_TRUE(warnings_.empty()) << warnings_.front();
        EXPECT_EQ(again.GetString("k0"), "hello");
    }
}

// Makes a folder unwritable even for root (the immutable flag, where the file system has it); false
// when this machine cannot.
bool MakeUnwritable(const fs::path& folder, bool on) {
    if (geteuid() != 0) {
        fs::permissions(folder, on ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all);
        return true;
    }
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

TEST_F(SettingsTest, AGoodFileThatCannotBeWrittenIsReadAndLeftAsItIs) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path& folder, const std::string& path)> block;  // false: cannot here
        std::function<void(const fs::path& folder, const std::string& path)> unblock;
    };
    const Case cases[] = {
        {"read-only folder", [](const fs::path& f, const std::string&) { return MakeUnwritable(f, true); },
         [](const fs::path& f, const std::string&) { MakeUnwritable(f, false); }},
        {"a folder where its log file goes",
         [](const fs::path&, const std::string& p) { return fs::create_directory(p + "-wal"); },
         [](const fs::path&, const std::string& p) { fs::remove(p + "-wal"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path folder = dir_ / c.name;
        fs::create_directory(folder);
        const std::string path = (folder / "settings.db").string();
        MakeStore(path);
        const std::string k0(100, 'a');
        if (!c.block(folder, path)) {
            ADD_FAILURE() << "cannot make the folder unwritable on this machine";
            continue;
        }
        warnings_.clear();
        {
            tt::SettingsStore store(path);
            EXPECT_EQ(warnings_.size(), 1u);
            EXPECT_FALSE(store.persistent());
            EXPECT_EQ(store.GetString("k0"), k0) << "what the file holds is read";
            store.SetString("k0", "changed");  // kept for the session
            EXPECT_EQ(store.GetString("k0"), "changed");
        }
        c.unblock(folder, path);
        EXPECT_FALSE(fs::exists(path + ".corrupt")) << "a readable file is never moved aside";
        warnings_.clear();
        tt::SettingsStore again(path);
        EXPECT_TRUE(warnings_.empty()) << warnings_.front();
        EXPECT_EQ(again.GetString("k0"), k0);
    }
}

TEST_F(SettingsTest, ReadOnlyFileIsReadButNotWritten) {
    if (geteuid() == 0) GTEST_SKIP() << "root can write any file";
    const std::string path = Path("settings.db");
    {
        tt::SettingsStore store(path);
        store.SetInt("level", 3);
    }
    fs::permissions(path, fs::perms::owner_read);
    {
        tt::SettingsStore store(path);
        EXPECT_EQ(warnings_.size(), 1u);
        EXPECT_FALSE(store.persistent());
        EXPECT_EQ(store.GetInt("level"), 3);
        store.SetInt("level", 4);
        EXPECT_EQ(store.GetInt("level"), 4);
    }
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    warnings_.clear();
    tt::SettingsStore store(path);
    EXPECT_TRUE(warnings_.empty()) << warnings_.front();
    EXPECT_EQ(store.GetInt("level"), 3);
}

// Makes the file refuse (or take again) every write from any connection, the way a full disk or another
// program's hold on it would, while a store has it open.
void RefuseWrites(const std::string& path, bool refuse) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* sql = refuse ? "CREATE TRIGGER refuse_put BEFORE INSERT ON settings "
                               "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"
                               "CREATE TRIGGER refuse_delete BEFORE DELETE ON settings "
                               "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"
                             : "DROP TRIGGER refuse_put; DROP TRIGGER refuse_delete;";
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

TEST_F(SettingsTest, FailingWritesWarnOncePerStreakAndLastTheSession) {
    const std::string path = Path("settings.db");
    tt::SettingsStore store(path);
    ASSERT_TRUE(store.persistent());
    store.SetInt("kept", 1);

    RefuseWrites(path, true);
    store.SetInt("level", 2);
    store.SetString("truck", "red");
    store.DeleteKey("kept");
    ASSERT_EQ(warnings_.size(), 1u) << "one warning for the whole streak";
    EXPECT_NE(warnings_[0].find("'level'"), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("will only last until the game closes"), std::string::npos) << warnings_[0];
    EXPECT_EQ(store.GetInt("level"), 2);
    EXPECT_EQ(store.GetString("truck"), "red");
    EXPECT_FALSE(store.HasKey("kept"));

    RefuseWrites(path, false);
    store.SetInt("level", 3);  // saved: the streak is over
    EXPECT_EQ(warnings_.size(), 1u);
    RefuseWrites(path, true);
    store.SetInt("level", 4);
    EXPECT_EQ(warnings_.size(), 2u) << "a new streak warns again";

    // The next launch sees what the file took, and nothing it refused.
    RefuseWrites(path, false);
    tt::SettingsStore next(path);
    EXPECT_EQ(next.GetInt("level"), 3);
    EXPECT_EQ(next.GetInt("kept"), 1);
    EXPECT_FALSE(next.HasKey("truck"));
}

// Runs in a forked child: writes k<i> = i forever, telling the parent each i once SetInt has returned.
[[noreturn]] void RunWriter(const std::string& path, int reportFd) {
    tt::SettingsStore store(path);
    if (!store.persistent()) _exit(3);
    for (int i = 0;; ++i) {
        store.SetInt("k" + std::to_string(i), i);
        if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
    }
}

// The number of kill trials: 200 in the suite, TT_KILL_TRIALS for a longer run (scripts/soak runs 1,000).
int KillTrials() {
    const char* asked = std::getenv("TT_KILL_TRIALS");
    if (!asked || !*asked) return 200;
    char* end = nullptr;
    long n = std::strtol(asked, &end, 10);
    return (*end || n < 1 || n > 1000000) ? 200 : static_cast<int>(n);
}

TEST_F(SettingsTest, WritesThatReturnedSurviveSigkill) {
    const int kTrials = KillTrials();
    const unsigned seed = 20240611;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 30000);
    long reportedInAll = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::string path = Path("kill" + std::to_string(trial) + ".db");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            RunWriter(path, fds[1]);
        }
        close(fds[1]);
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        std::vector<int> reported;
        int i;
        while (read(fds[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i)) reported.push_back(i);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer stopped by itself: " << status;

        warnings_.clear();
        tt::SettingsStore store(path);
        EXPECT_TRUE(warnings_.empty()) << warnings_.front();
        EXPECT_TRUE(store.persistent());
        for (int n : reported) ASSERT_EQ(store.GetInt("k" + std::to_string(n), -1), n);
        // The write the kill interrupted is either all there or not there at all.
        const int next = static_cast<int>(reported.size());
        if (store.HasKey("k" + std::to_string(next))) {
            EXPECT_EQ(store.GetInt("k" + std::to_string(next), -1), next);
        }
        EXPECT_FALSE(store.HasKey("k" + std::to_string(next + 1)));
        reportedInAll += next;
    }
    EXPECT_GT(reportedInAll, 0) << "the writers never got a write done before being killed";
}

TEST_F(SettingsTest, ProcessWideStore) {
    const std::string path = Path("prefs.db");
    tt::Settings::Open(path);
    tt::Settings::SetString("garage", "red truck");
    tt::Settings::SetInt("stars", 3);
    EXPECT_EQ(tt::Settings::GetString("garage"), "red truck");
    EXPECT_EQ(tt::Settings::Get().path(), path);
    tt::Settings::Close();
    {
        tt::SettingsStore store(path);
        EXPECT_EQ(store.GetString("garage"), "red truck");
        EXPECT_EQ(store.GetInt("stars"), 3);
    }

    // Without Open, the first use opens the default file in the player's data folder.
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    const std::string expected = (dir_ / "Brambly" / "Tinkertow" / "settings.db").string();
    EXPECT_EQ(tt::Settings::DefaultPath(), expected);
    tt::Settings::SetFloat("volume", 0.5f);
    EXPECT_EQ(tt::Settings::Get().path(), expected);
    tt::Settings::Close();
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(tt::SettingsStore(expected).GetFloat("volume"), 0.5f);
    EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

}  // namespace
