#include "SettingsFile.h"
#include "TestSupport.h"

#include "platform/app/Random.h"

#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace nf::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Answers the first row of SQLite's own check, which is "ok" for a sound file and otherwise the
// first problem found. The initial text also stays when the statement cannot be prepared or
// stepped, as with a scrambled header, so callers can treat anything but "ok" as damage.
std::string IntegrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // The statement has to be finalized before the connection is closed, since sqlite3_close
    // refuses while a statement is still open. Finalizing a null statement after a failed prepare
    // does nothing.
    sqlite3_finalize(st);
  }
  // SQLite hands out a connection even when opening fails, so the close is needed on both paths.
  sqlite3_close(db);
  return result;
}

// Joins every line of the log, whatever its level, so an empty log gives an empty string and a
// failed expectation can print the whole story.
std::string AllWarnings(const Log& log) {
  std::string all;
  for (const auto& line : log.lines())
    all += Log::Format(line) + "\n";
  return all;
}

// Lists the set-aside databases in a folder without their write-ahead log and shared-memory
// companions, so that one moved store counts once: "x.broken-1" is listed, "x.broken-1-wal" is
// not.
std::vector<fs::path> MovedAside(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".broken-") != std::string::npos &&
        e.path().extension() != ".db-wal" &&
        e.path().filename().string().find("-wal") == std::string::npos &&
        e.path().filename().string().find("-shm") == std::string::npos)
      out.push_back(e.path());
  return out;
}

// The odd keys check that a key is taken as bytes with a length: quotes and SQL text must not end
// the statement, and a zero byte must not end the key.
TEST(Settings, ValuesSurviveAReopenAndAbsentKeysReadZero) {
  const fs::path file = FreshDir("data") / "settings.db";
  Log log;
  {
    auto s = Settings::Open(file, log);
    ASSERT_TRUE(s->persistent()) << AllWarnings(log);
    EXPECT_EQ(s->GetInt("Money"), 0);
    EXPECT_TRUE(s->SetInt("Money", 120));
    EXPECT_TRUE(s->SetInt("Map_0", 1));
    // The smallest int32_t is written as a subtraction because 2147483648 does not fit an int, so
    // negating that literal would not give an int.
    EXPECT_TRUE(s->SetInt("Map_0_Score", -2147483647 - 1));
    EXPECT_TRUE(s->SetInt("It's \"odd\"; DROP TABLE settings; --", 5));
    EXPECT_TRUE(s->SetInt("Key4", 3993));
    // The length 6 covers K, e, y, 4, the zero byte and x. Without it the view would stop at the
    // zero byte and overwrite "Key4", and the 3993 expected below would be lost.
    EXPECT_TRUE(s->SetInt(std::string_view("Key4\0x", 6), 7));  // not a second "Key4"
    EXPECT_TRUE(s->DeleteKey("Map_0"));
  }
  auto s = Settings::Open(file, log);
  EXPECT_EQ(s->GetInt("Money"), 120);
  EXPECT_EQ(s->GetInt("Map_0"), 0);
  EXPECT_FALSE(s->HasKey("Map_0"));
  EXPECT_EQ(s->GetInt("Map_0_Score"), -2147483647 - 1);
  EXPECT_EQ(s->GetInt("It's \"odd\"; DROP TABLE settings; --"), 5);
  EXPECT_EQ(s->GetInt("Key4"), 3993);
  EXPECT_EQ(s->GetInt(std::string_view("Key4\0x", 6)), 7);
  // The same log served both openings, so this also shows that neither the first creation nor the
  // reopening reported anything.
  EXPECT_TRUE(log.lines().empty()) << AllWarnings(log);
  EXPECT_EQ(IntegrityCheck(file), "ok");
}

// Two things must hold after the move: the original bytes are still there under the new name, and
// the fresh store under the old name is durable, as the second opening shows.
TEST(Settings, AFileThatIsNotADatabaseIsMovedAsideAndAFreshStoreStarts) {
  const fs::path dir = FreshDir("data");
  const fs::path file = dir / "settings.db";
  WriteFile(file, "this is not a database, just some bytes that someone wrote here\n");
  Log log;
  {
    auto s = Settings::Open(file, log);
    ASSERT_TRUE(s->persistent());
    EXPECT_THAT(AllWarnings(log), HasSubstr("was moved aside to"));
    EXPECT_EQ(s->GetInt("Money"), 0);
    EXPECT_TRUE(s->SetInt("Money", 3));
  }
  const auto aside = MovedAside(dir);
  ASSERT_EQ(aside.size(), 1u);
  std::ifstream in(aside[0]);
  std::string firstLine;
  std::getline(in, firstLine);
  EXPECT_THAT(firstLine, HasSubstr("not a database")) << "the broken file is kept as it was";
  auto again = Settings::Open(file, log);
  EXPECT_EQ(again->GetInt("Money"), 3);
}

// The length makes a few thousand rows spread over many pages, so that damaging some pages leaves
// others to salvage. It holds no quote, which lets it be pasted into SQL text as it is.
std::string LongKey(int i) {
  return "a fairly long key to fill pages " + std::to_string(i);
}

std::map<std::string, int32_t> LongKeys(int count) {
  std::map<std::string, int32_t> values;
  for (int i = 0; i < count; ++i)
    values[LongKey(i)] = i;
  return values;
}

// The assertion ends only this function, not its caller, so a caller goes on after a failed
// statement with the test already marked as failed.
void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
}

// A closed store holding LongKey(i) = i for `count` values, its log folded into the file; answers
// the file's page size.
uint32_t FillStore(const fs::path& file, int count) {
  Log log;
  // Opening and closing at once lets the store create its own table, so the rows below go into the
  // real schema.
  Settings::Open(file, log).reset();
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // One transaction around the inserts avoids a separate commit for each row.
  Exec(db, "BEGIN");
  for (int i = 0; i < count; ++i)
    Exec(db, "INSERT INTO settings VALUES('" + LongKey(i) + "', " + std::to_string(i) + ")");
  Exec(db, "COMMIT");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr);
  sqlite3_step(st);
  const auto pageSize = static_cast<uint32_t>(sqlite3_column_int(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  // Closing the last connection folds the log into the database and removes it. Were a log left,
  // overwriting pages of the main file might not damage the values in use.
  EXPECT_FALSE(fs::exists(file.string() + "-wal"));
  return pageSize;
}

// Overwrites one page of the file with noise.
void Scramble(const fs::path& file, uint32_t pageSize, uint32_t page, Random& random) {
  std::string noise(pageSize, '\0');
  for (char& c : noise)
    c = static_cast<char>(random.NextU32());
  // Opening for both reading and writing keeps the existing contents; output alone would truncate
  // the file and lose every other page.
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  // SQLite numbers pages from 1, so with pages of 4096 bytes page 2 starts at byte 4096. Page 0
  // would give a negative offset.
  out.seekp(static_cast<std::streamoff>(page - 1) * pageSize);
  out.write(noise.data(), static_cast<std::streamsize>(noise.size()));
}

// Opens a damaged store; every value it brings back must be the one stored under that key, and
// the fresh file must keep them. Answers the share of the stored values brought back.
double SalvagedShare(const fs::path& file, const std::map<std::string, int32_t>& stored) {
  // The store is opened twice: the first opening salvages and must report it, the second must find
  // a sound file and stay silent. Afterwards the path holds the fresh store, which callers may
  // open again.
  Log log;
  size_t kept = 0;
  {
    auto s = Settings::Open(file, log);
    EXPECT_TRUE(s->persistent()) << AllWarnings(log);
    EXPECT_THAT(AllWarnings(log), HasSubstr("moved aside"));
    // The notice is the text of the first log line, so the message for the player and the log
    // cannot drift apart.
    EXPECT_EQ(s->notice(), log.lines().at(0).text);
    for (const auto& [key, value] : s->values()) {
      const auto it = stored.find(key);
      // A missing value only lowers the share, but a wrong value or an unknown key fails here at
      // once.
      EXPECT_TRUE(it != stored.end() && it->second == value) << key << " = " << value;
    }
    kept = s->values().size();
  }
  EXPECT_EQ(IntegrityCheck(file), "ok");
  log.Clear();
  auto again = Settings::Open(file, log);
  EXPECT_TRUE(log.lines().empty()) << AllWarnings(log);
  EXPECT_EQ(again->values().size(), kept) << "the salvaged values are in the fresh file";
  // With 3000 stored values, bringing back 2850 gives 0.95. An empty map would divide by zero, so
  // callers pass at least one value.
  return static_cast<double>(kept) / static_cast<double>(stored.size());
}

// One way to spoil a file, with the least share of values that must survive it.
struct Damage {
  const char* what;
  // Damages a file of `pages` pages.
  std::function<void(const fs::path&, uint32_t pageSize, uint32_t pages, Random&)> apply;
  double atLeast;  // the share of values that must come back
};

TEST(Settings, ADamagedFileGivesBackEveryValueOnThePagesThatCanStillBeRead) {
  // The thresholds sit a little under what the damage leaves. In a file of 90 pages the first case
  // overwrites pages 30, 33 and so on up to 57, which is 10 pages or one ninth, so about 0.89
  // could remain against the 0.85 asked; half a file must give at least 0.45.
  const Damage damages[] = {
      {"every third page of the middle third overwritten",
       [](const fs::path& f, uint32_t size, uint32_t pages, Random& r) {
         for (uint32_t p = pages / 3; p < pages * 2 / 3; p += 3)
           Scramble(f, size, p, r);
       },
       0.85},
      {"cut to half its length",
       [](const fs::path& f, uint32_t size, uint32_t pages, Random&) {
         fs::resize_file(f, uint64_t(pages / 2) * size);
       },
       0.45},
      {"the table's root page overwritten",
       [](const fs::path& f, uint32_t size, uint32_t, Random& r) { Scramble(f, size, 2, r); },
       0.95},
      {"the file's header page overwritten",
       [](const fs::path& f, uint32_t size, uint32_t, Random& r) { Scramble(f, size, 1, r); },
       0.95},
  };
  constexpr int kCount = 3000;
  const std::map<std::string, int32_t> stored = LongKeys(kCount);
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    const fs::path dir = FreshDir("data");
    const fs::path file = dir / "settings.db";
    const uint32_t pageSize = FillStore(file, kCount);
    // The generator is seeded afresh for each case, so its noise is the same on every run and does
    // not depend on the cases before it.
    Random random(11);
    damage.apply(file, pageSize, static_cast<uint32_t>(fs::file_size(file) / pageSize), random);
    // Makes sure the damage really took; otherwise the store would open normally and the salvage
    // would not be tested.
    ASSERT_NE(IntegrityCheck(file), "ok");
    const double share = SalvagedShare(file, stored);
    EXPECT_GE(share, damage.atLeast);
    RecordProperty(damage.what, std::to_string(share));
    EXPECT_EQ(MovedAside(dir).size(), 1u);
  }
}

// The newest values of a damaged file may sit in its write-ahead log; those, not the file's older
// copies of the same pages, come back.
TEST(Settings, ADamagedFileGivesBackTheNewestValuesFromItsLog) {
  // Leaves two versions of 100 rows on disk, the old ones in the main file and the new ones in the
  // log, then damages only the main file.
  const fs::path file = FreshDir("data") / "settings.db";
  const uint32_t pageSize = FillStore(file, 3000);
  std::map<std::string, int32_t> stored = LongKeys(3000);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Closing the last connection would normally copy the log into the file and delete it; this
  // setting keeps the new values in the log alone.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  Exec(db, "BEGIN");
  for (int i = 1000; i < 1100; ++i) {
    Exec(db, "UPDATE settings SET value = " + std::to_string(i + 1000000) + " WHERE key = '" +
                 LongKey(i) + "'");
    // The expected map takes the new value too, so key 1000 must come back as 1001000, and the old
    // 1000 would be rejected as a wrong value.
    stored[LongKey(i)] = i + 1000000;
  }
  Exec(db, "COMMIT");
  sqlite3_close(db);
  ASSERT_TRUE(fs::exists(file.string() + "-wal"));
  // The header goes too, so the page size must come from the log.
  Random random(5);
  const auto pages = static_cast<uint32_t>(fs::file_size(file) / pageSize);
  for (uint32_t p = pages / 3; p < pages * 2 / 3; p += 3)
    Scramble(file, pageSize, p, random);
  Scramble(file, pageSize, 1, random);
  ASSERT_NE(IntegrityCheck(file), "ok");

  EXPECT_GE(SalvagedShare(file, stored), 0.85);
  Log log;
  // The salvage has already replaced the damaged file, so this opening reads the fresh store. The
  // share alone would allow some of the 100 changed rows to be missing, hence the separate count.
  auto s = Settings::Open(file, log);
  int newest = 0;
  for (int i = 1000; i < 1100; ++i)
    newest += s->GetInt(LongKey(i)) == i + 1000000;
  EXPECT_EQ(newest, 100) << "every value changed in the log comes back at its newest";
}

// A file whose tables are not the game's would fail every write on every run; it is moved aside
// like a broken one, with the values that can be read from it.
TEST(Settings, AFileOfTheWrongShapeIsMovedAsideAndAFreshStoreStarts) {
  struct Case {
    const char* what;
    const char* sql;
    std::map<std::string, int32_t> kept;
  };
  // Rows are kept only when they have a text key and an integer value in columns of those names.
  // In the second case the row with a null key and the one with the value 'text' are therefore
  // dropped, leaving two of four.
  const Case cases[] = {
      {"a settings table without its key column",
       "CREATE TABLE settings(name TEXT, value INTEGER); INSERT INTO settings VALUES('Money', 5)",
       {}},
      {"a settings table whose key is not its primary key",
       "CREATE TABLE settings(key TEXT, value INTEGER);"
       "INSERT INTO settings VALUES('Money', 5), ('Map_0', 1), (NULL, 7), ('Name', 'text')",
       {{"Money", 5}, {"Map_0", 1}}},
      {"a settings table with other columns",
       "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL, "
       "note TEXT NOT NULL) WITHOUT ROWID; INSERT INTO settings VALUES('Money', 5, 'old')",
       {{"Money", 5}}},
      {"a settings table whose keys ignore case",
       "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL COLLATE NOCASE, "
       "value INTEGER NOT NULL) WITHOUT ROWID; INSERT INTO settings VALUES('Money', 5)",
       {{"Money", 5}}},
      {"other tables only",
       "CREATE TABLE scores(key TEXT, value INTEGER); INSERT INTO scores VALUES('Money', 5)",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = FreshDir("data");
    const fs::path file = dir / "settings.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    Exec(db, c.sql);
    sqlite3_close(db);
    Log log;
    {
      auto s = Settings::Open(file, log);
      ASSERT_TRUE(s->persistent()) << AllWarnings(log);
      EXPECT_THAT(s->notice(), HasSubstr("moved aside"));
      // Copied into a plain map so that it can be compared with the expected one as a whole, which
      // catches extra values as well as missing ones.
      const std::map<std::string, int32_t> values(s->values().begin(), s->values().end());
      EXPECT_EQ(values, c.kept);
      EXPECT_TRUE(s->SetInt("Wave", 3));
    }
    EXPECT_EQ(MovedAside(dir).size(), 1u);
    log.Clear();
    auto again = Settings::Open(file, log);
    EXPECT_TRUE(again->persistent());
    EXPECT_TRUE(log.lines().empty()) << AllWarnings(log);
    EXPECT_EQ(again->GetInt("Wave"), 3);
    // The one added to the count is "Wave", written after the salvage.
    EXPECT_EQ(again->values().size(), c.kept.size() + 1);
  }
}

// A scripted run keeps standard output for its answers and does not echo its log; the player still
// learns on standard error that the settings file was moved aside.
TEST(Settings, ABrokenFileIsToldOnStandardErrorInAScriptedRun) {
  // Runs the real program through a shell, with standard output read through the pipe and standard
  // error sent to a file, so that each stream can be checked by itself. The single quotes keep
  // paths with spaces whole.
  const fs::path root = FreshDir("run");
  WriteFile(root / "data" / "settings.db", "this is not a database\n");
  WriteFile(root / "script.txt", "step 1\n");
  const fs::path errors = root / "stderr.txt";
  const std::string command = std::string(NIGHTFALL_BINARY) +
                              " --headless --fixed-dt 0.02 --assets '" + NIGHTFALL_DEFAULT_ASSETS +
                              "' --data-dir '" + (root / "data").string() + "' --script '" +
                              (root / "script.txt").string() + "' 2>'" + errors.string() + "'";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[1024];
  // A line longer than the buffer arrives in pieces, which joining puts back together.
  while (fgets(buf, sizeof buf, p))
    out += buf;
  EXPECT_EQ(pclose(p), 0);
  EXPECT_THAT(out, ::testing::StartsWith("{\"ok\":true,\"frame\":1"));
  EXPECT_THAT(out, Not(HasSubstr("moved aside"))) << "standard output carries only answers";
  std::ifstream in(errors);
  const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_THAT(err, HasSubstr("warning: Settings: " + (root / "data" / "settings.db").string()));
  EXPECT_THAT(err, HasSubstr("was moved aside to"));
}

TEST(Settings, AFolderThatCannotBeMadeFallsBackToMemory) {
  const fs::path dir = FreshDir("data");
  WriteFile(dir / "blocker", "a file where the folder should be");
  Log log;
  auto s = Settings::Open(dir / "blocker" / "settings.db", log);
  EXPECT_FALSE(s->persistent());
  EXPECT_THAT(AllWarnings(log), HasSubstr("in memory only"));
  EXPECT_FALSE(s->SetInt("Money", 9)) << "the write says it did not reach a file";
  EXPECT_EQ(s->GetInt("Money"), 9) << "this run plays on with it";
}

// Runs `body` in a child process; answers its exit code (100 and up: the signal that ended it).
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// In a child process: makes `dir` a file system of its own that the answer makes read-only (true)
// and writable again (false). As root a mount namespace makes the location truly read-only;
// otherwise the folder's and the file's permissions do.
std::function<void(bool)> ReadOnlySwitch(const fs::path& dir) {
  if (geteuid() == 0) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", dir.c_str(), "tmpfs", 0, nullptr) != 0)
      _exit(90);
    return [dir](bool readOnly) {
      if (mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) !=
          0)
        _exit(91);
    };
  }
  return [dir](bool readOnly) {
    const fs::perms folder =
        readOnly ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all;
    fs::permissions(dir, folder);
    for (const auto& e : fs::directory_iterator(dir))
      fs::permissions(e.path(), readOnly ? fs::perms::owner_read
                                         : fs::perms::owner_read | fs::perms::owner_write);
  };
}

// In a child process: the answer makes every file of the process unable to grow past its first
// byte (true), as on a full disk, and lifts that again (false).
std::function<void(bool)> FullDiskSwitch(const fs::path&) {
  signal(SIGXFSZ, SIG_IGN);
  return [](bool full) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = full ? 1 : limit.rlim_max;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(92);
  };
}

TEST(Settings, AReadOnlyLocationFallsBackToMemoryWithTheStoredValues) {
  const fs::path dir = FreshDir("data");
  const int code = InChild([&] {
    const auto readOnly = ReadOnlySwitch(dir);
    Log log;
    {
      auto s = Settings::Open(dir / "settings.db", log);
      if (!s->persistent() || !s->SetInt("Money", 77)) return 1;
    }
    readOnly(true);
    auto s = Settings::Open(dir / "settings.db", log);
    if (s->persistent()) return 2;
    if (s->GetInt("Money") != 77) return 3;
    if (AllWarnings(log).find("in memory only") == std::string::npos) return 4;
    // The write says it did not reach the file; this run plays on with the value.
    if (s->SetInt("Money", 5) || s->GetInt("Money") != 5) return 5;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

// A store whose file cannot be written when the game starts (the disk is full, the location is
// read-only) is not taken for broken: the game plays with the values stored in it, says that
// writes are failing, leaves the file where it is, and writes the changes once the file takes
// them again.
TEST(Settings, AStoreThatCannotBeWrittenIsPlayedWithWhereItIsAndWrittenOnceItCan) {
  struct Case {
    const char* what;
    std::function<void(bool)> (*unwritable)(const fs::path& dir);
    // The newest value is still in the write-ahead log beside the file (the last run was killed).
    bool inLog;
  };
  const Case cases[] = {
      {"a full disk", &FullDiskSwitch, false},
      {"a read-only location", &ReadOnlySwitch, false},
      {"a read-only location, the newest value in the log", &ReadOnlySwitch, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = FreshDir("data");
    const fs::path file = dir / "settings.db";
    // The checks run in the child: its mounts and its limits are its own.
    const int code = InChild([&] {
      const auto unwritable = c.unwritable(dir);
      Log log;
      {
        auto s = Settings::Open(file, log);
        if (!s->persistent() || !s->SetInt("Money", c.inLog ? 1 : 222) || !s->SetInt("Wave", 3))
          return 1;
      }
      if (c.inLog) {
        sqlite3* db = nullptr;
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return 20;
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (sqlite3_exec(db, "UPDATE settings SET value = 222 WHERE key = 'Money'", nullptr,
                         nullptr, nullptr) != SQLITE_OK)
          return 21;
        sqlite3_close(db);
        if (!fs::exists(file.string() + "-wal")) return 22;
      }
      unwritable(true);
      auto s = Settings::Open(file, log);
      if (s->persistent() || !s->waitingForFile()) return 2;
      if (s->GetInt("Money") != 222 || s->GetInt("Wave") != 3) return 3;
      if (!MovedAside(dir).empty() || !fs::exists(file)) return 4;
      if (s->notice().find(file.string() + " cannot be written") == std::string::npos ||
          s->notice().find("writes to it are failing") == std::string::npos ||
          s->notice() != log.lines().at(0).text)
        return 5;
      if (s->SetInt("Money", 300) || s->GetInt("Money") != 300) return 6;
      s->BeginFrame();
      s->DeleteKey("Wave");
      if (s->EndFrame() || s->HasKey("Wave")) return 7;
      if (log.lines().size() != 1) return 8;  // the failing writes were told once, at opening
      unwritable(false);
      if (!s->SetInt("Fuel", 1) || !s->persistent()) return 9;
      if (InFile(file, "Money") != 300 || InFile(file, "Wave") != -1 || InFile(file, "Fuel") != 1)
        return 10;
      if (AllWarnings(log).find("takes writes again") == std::string::npos) return 11;
      if (!MovedAside(dir).empty()) return 12;
      return 0;
    });
    EXPECT_EQ(code, 0);
  }
}

// SQLite's default file system with its sleep replaced, for as long as it lives: a connection
// that waits for a lock another one holds calls `onWait` instead of sleeping, so a test lets the
// lock go at that very moment, and the waiting costs no time.
class WaitHook {
 public:
  explicit WaitHook(std::function<void()> onWait) : onWait_(std::move(onWait)) {
    vfs_ = *sqlite3_vfs_find(nullptr);
    vfs_.zName = "nightfall-test-wait";
    vfs_.xSleep = &WaitHook::Sleep;
    current_ = this;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~WaitHook() {
    sqlite3_vfs_unregister(&vfs_);
    current_ = nullptr;
  }
  WaitHook(const WaitHook&) = delete;
  WaitHook& operator=(const WaitHook&) = delete;
  /// How often a connection waited.
  int waits() const { return waits_; }

 private:
  static int Sleep(sqlite3_vfs*, int microseconds) {
    ++current_->waits_;
    current_->onWait_();
    return microseconds;
  }
  static inline WaitHook* current_ = nullptr;
  sqlite3_vfs vfs_{};
  std::function<void()> onWait_;
  int waits_ = 0;
};

// Two copies of the game open the same empty folder at once: the other one is creating the store
// and holds it locked while this one opens it. The open waits for the lock and never takes the
// file for broken; when the lock does not come free in time the file is left alone and this run
// says so. Whatever either copy wrote is in the file afterwards.
TEST(Settings, AStoreLockedByAnotherCopyIsWaitedForAndNeverMovedAside) {
  struct Case {
    const char* what;
    bool letsGo;  // the other copy commits while this one waits
  };
  const Case cases[] = {{"the lock comes free", true}, {"the lock is held too long", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = FreshDir("data");
    const fs::path file = dir / "settings.db";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    Exec(other,
         "BEGIN EXCLUSIVE; CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, "
         "value INTEGER NOT NULL) WITHOUT ROWID; INSERT INTO settings VALUES('Other', 9)");
    Log log;
    {
      WaitHook hook([&] {
        if (c.letsGo && !sqlite3_get_autocommit(other)) Exec(other, "COMMIT");
      });
      auto s = Settings::Open(file, log);
      EXPECT_GE(hook.waits(), 1);
      EXPECT_TRUE(MovedAside(dir).empty()) << AllWarnings(log);
      if (c.letsGo) {
        EXPECT_TRUE(s->persistent());
        EXPECT_TRUE(log.lines().empty()) << AllWarnings(log);
        EXPECT_EQ(s->GetInt("Other"), 9) << "the other copy's value is read";
        EXPECT_TRUE(s->SetInt("Money", 5));
        Exec(other, "INSERT INTO settings VALUES('Wave', 4)");
      } else {
        EXPECT_FALSE(s->persistent());
        EXPECT_THAT(s->notice(), HasSubstr(file.string() + " is held by another program"));
        EXPECT_FALSE(s->SetInt("Money", 5)) << "a write that cannot be stored says so";
        Exec(other, "COMMIT");
      }
    }
    sqlite3_close(other);
    Log later;
    auto again = Settings::Open(file, later);
    EXPECT_TRUE(later.lines().empty()) << AllWarnings(later);
    EXPECT_EQ(again->GetInt("Other"), 9);
    EXPECT_EQ(again->GetInt("Money"), c.letsGo ? 5 : 0);
    EXPECT_EQ(again->GetInt("Wave"), c.letsGo ? 4 : 0);
  }
}

// A second copy of the game (a second browser tab) that finds the store held by the first reads
// it and writes nothing: its writes say so, and the first copy's values stay as they are.
TEST(Settings, ACopyThatFindsTheStoreInUseReadsItAndWritesNothing) {
  const fs::path file = FreshDir("data") / "settings.db";
  Log log;
  auto first = Settings::Open(file, log);
  ASSERT_TRUE(first->SetInt("Money", 222));
  Log secondLog;
  auto second = Settings::OpenForReading(file, "another tab holds it", secondLog);
  EXPECT_FALSE(second->persistent());
  EXPECT_EQ(second->GetInt("Money"), 222);
  EXPECT_THAT(second->notice(), HasSubstr("another tab holds it"));
  EXPECT_THAT(AllWarnings(secondLog), HasSubstr("changes made now will not be kept"));
  EXPECT_FALSE(second->SetInt("Money", 5));
  second->BeginFrame();
  EXPECT_FALSE(second->SetInt("Wave", 2));
  EXPECT_FALSE(second->EndFrame());
  second.reset();
  EXPECT_EQ(InFile(file, "Money"), 222);
  EXPECT_EQ(InFile(file, "Wave"), -1);
  EXPECT_TRUE(first->SetInt("Money", 223)) << "the first copy goes on writing";
  EXPECT_EQ(InFile(file, "Money"), 223);
}

TEST(Settings, AThousandChangesInAFrameAreOneCommitReadAtOnceAndInTheFileAfterIt) {
  const fs::path file = FreshDir("data") / "settings.db";
  Log log;
  auto s = Settings::Open(file, log);
  ASSERT_TRUE(s->persistent()) << AllWarnings(log);
  ASSERT_TRUE(s->SetInt("Spent", 4));
  // Taken after the write of "Spent", which commits by itself, so that only the frame's commit is
  // counted below.
  const uint64_t before = s->commits();

  s->BeginFrame();
  EXPECT_TRUE(s->inFrame());
  for (int i = 0; i < 1000; ++i) {
    // The 1000 writes touch 400 keys. Key 199 is written at 199, 599 and 999 and ends at 999,
    // while key 399 is written at 399 and 799 and ends at 799.
    EXPECT_TRUE(s->SetInt(LongKey(i % 400), i));  // keys written more than once keep the last
    ASSERT_EQ(s->GetInt(LongKey(i % 400)), i) << "reads see a change at once";
  }
  EXPECT_TRUE(s->DeleteKey("Spent"));
  EXPECT_FALSE(s->HasKey("Spent"));
  EXPECT_EQ(s->commits(), before) << "nothing is committed before the frame ends";
  EXPECT_EQ(InFile(file, LongKey(0)), -1);
  // The deletion is visible through the store but not yet in the file, where the old value stands
  // until the frame ends.
  EXPECT_EQ(InFile(file, "Spent"), 4);

  EXPECT_TRUE(s->EndFrame());
  EXPECT_FALSE(s->inFrame());
  EXPECT_EQ(s->commits(), before + 1);
  EXPECT_EQ(InFile(file, LongKey(199)), 999);
  EXPECT_EQ(InFile(file, LongKey(399)), 799);
  EXPECT_EQ(InFile(file, "Spent"), -1);

  Log other;
  auto reopened = Settings::Open(file, other);
  EXPECT_TRUE(other.lines().empty()) << AllWarnings(other);
  // The second store fills itself from the file, so equal maps mean the commit wrote every change,
  // deletion included.
  EXPECT_EQ(reopened->values(), s->values());
  EXPECT_EQ(reopened->values().size(), 400u);
  EXPECT_TRUE(log.lines().empty()) << AllWarnings(log);
}

TEST(Settings, OutsideAFrameEachChangeIsInTheFileWhenTheCallReturns) {
  const fs::path file = FreshDir("data") / "settings.db";
  Log log;
  auto s = Settings::Open(file, log);
  const uint64_t before = s->commits();
  for (int i = 1; i <= 5; ++i) {
    EXPECT_TRUE(s->SetInt("Money", i * 10));
    EXPECT_EQ(InFile(file, "Money"), i * 10);
  }
  EXPECT_TRUE(s->DeleteKey("Money"));
  EXPECT_EQ(InFile(file, "Money"), -1);
  // Five writes and one deletion, each its own commit.
  EXPECT_EQ(s->commits(), before + 6);
  // A frame with no changes commits nothing.
  s->BeginFrame();
  EXPECT_TRUE(s->EndFrame());
  EXPECT_EQ(s->commits(), before + 6);
}

TEST(Settings, NestedFramesCommitWhenTheOutermostEnds) {
  const fs::path file = FreshDir("data") / "settings.db";
  Log log;
  auto s = Settings::Open(file, log);
  {
    // The frame begins and ends with the scope of this object, so the nesting follows the braces.
    Settings::Frame outer(*s);
    s->SetInt("A", 1);
    {
      Settings::Frame inner(*s);
      s->SetInt("B", 2);
    }
    EXPECT_TRUE(s->inFrame());
    EXPECT_EQ(InFile(file, "B"), -1) << "an inner frame's end commits nothing";
  }
  EXPECT_FALSE(s->inFrame());
  EXPECT_EQ(InFile(file, "A"), 1);
  EXPECT_EQ(InFile(file, "B"), 2);
  EXPECT_TRUE(s->EndFrame()) << "an end without a frame changes nothing";
}

TEST(Settings, ACheckpointAndClosingTheStoreCommitAnOpenFrame) {
  const fs::path file = FreshDir("data") / "settings.db";
  Log log;
  {
    auto s = Settings::Open(file, log);
    s->BeginFrame();
    s->SetInt("BeforeLoad", 1);
    s->Checkpoint();
    EXPECT_EQ(InFile(file, "BeforeLoad"), 1);
    EXPECT_TRUE(s->inFrame()) << "the frame goes on after the checkpoint";
    s->SetInt("AfterLoad", 2);
    EXPECT_EQ(InFile(file, "AfterLoad"), -1);
    // Counted after the checkpoint, which has already committed "BeforeLoad"; the one commit
    // expected next carries "AfterLoad" alone.
    const uint64_t before = s->commits();
    EXPECT_TRUE(s->EndFrame());
    EXPECT_EQ(s->commits(), before + 1);
    s->BeginFrame();
    // The scope closes the store with this frame still open, and the reopening below must find the
    // value.
    s->SetInt("Unended", 3);
  }
  auto s = Settings::Open(file, log);
  EXPECT_EQ(s->GetInt("BeforeLoad"), 1);
  EXPECT_EQ(s->GetInt("AfterLoad"), 2);
  EXPECT_EQ(s->GetInt("Unended"), 3);
  EXPECT_TRUE(log.lines().empty()) << AllWarnings(log);
}

TEST(Settings, AMemoryStoreTakesFramesAsItTakesEveryWrite) {
  // A store made without a file has nothing to commit, so the count stays at zero although the
  // frame succeeds.
  Settings s;
  s.BeginFrame();
  EXPECT_TRUE(s.SetInt("Money", 5));
  EXPECT_EQ(s.GetInt("Money"), 5);
  EXPECT_TRUE(s.EndFrame());
  EXPECT_EQ(s.GetInt("Money"), 5);
  EXPECT_EQ(s.commits(), 0u);
}

// The file may not grow past what it is when a frame starts, so the frame's commit cannot be
// written: it is reported, the file keeps what it held, and this run keeps the frame's values
// until the file takes them.
TEST(Settings, AFailedFrameCommitIsReportedAndWrittenOnceTheFileTakesIt) {
  const fs::path dir = FreshDir("data");
  const fs::path file = dir / "settings.db";
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    Log log;
    auto s = Settings::Open(file, log);
    if (!s->persistent() || !s->SetInt("Money", 7)) _exit(1);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit unlimited = limit;
    std::error_code ec;
    const auto wal = fs::file_size(file.string() + "-wal", ec);
    limit.rlim_cur = static_cast<rlim_t>(std::max<uintmax_t>(ec ? 0 : wal, 1));
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    s->BeginFrame();
    for (int i = 0; i < 1000; ++i)
      if (!s->SetInt(LongKey(i), i)) _exit(3);
    if (s->EndFrame()) _exit(4);
    if (AllWarnings(log).find("could not store the changes of a frame in " + file.string()) ==
        std::string::npos)
      _exit(5);
    if (s->GetInt(LongKey(999)) != 999 || s->GetInt("Money") != 7) _exit(6);
    if (InFile(file, LongKey(0)) != -1 || InFile(file, "Money") != 7) _exit(7);
    setrlimit(RLIMIT_FSIZE, &unlimited);
    // Once the file takes changes again, a quiet moment writes the changes kept meanwhile.
    s->Checkpoint();
    if (InFile(file, LongKey(0)) != 0 || InFile(file, LongKey(999)) != 999) _exit(9);
    // Later frames are written as before.
    s->BeginFrame();
    s->SetInt("Money", 8);
    if (!s->EndFrame() || InFile(file, "Money") != 8) _exit(8);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(IntegrityCheck(file), "ok");
}

// A process writing settings (one by one, or in frames of `frameSize` writes when it is not 0) is
// killed at random moments; every write it acknowledged must be in the file afterwards, and the
// file must pass its integrity check.
void ExpectEveryAcknowledgedWriteSurvivesKillNine(long frameSize) {
  // The file and the table of acknowledged values carry over from round to round, so each kill is
  // also checked against everything acknowledged in earlier rounds.
  const fs::path file = FreshDir("data") / "settings.db";
  const std::string frameArg = std::to_string(frameSize);
  Random random(2024);
  std::map<std::string, long> lastAcked;
  long next = 0;
  for (int round = 0; round < 6; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      // The writer's standard output becomes the pipe, and each number read from it counts as an
      // acknowledged write.
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      const std::string first = std::to_string(next);
      if (frameSize > 0)
        execl(NIGHTFALL_SETTINGS_WRITER, "settings_writer", file.c_str(), first.c_str(),
              frameArg.c_str(), nullptr);
      else
        execl(NIGHTFALL_SETTINGS_WRITER, "settings_writer", file.c_str(), first.c_str(), nullptr);
      // Reached only when the writer could not be started. The parent then sees a normal exit
      // instead of a signal and fails the round.
      _exit(127);
    }
    // The parent must give up its own writing end, or the read loop would never see the end of the
    // stream after the writer dies.
    close(fds[1]);
    FILE* acks = fdopen(fds[0], "r");
    const int killAfter = random.Range(20, 1500);
    long value = 0;
    int seen = 0;
    while (fscanf(acks, "%ld", &value) == 1) {
      // Values cycle through 300 keys, so 5, 305 and 605 all go to "key5" and the greatest one
      // acknowledged so far is remembered.
      lastAcked["key" + std::to_string(value % 300)] = value;
      next = value + 1;
      // The kill is sent once, but reading goes on to the end of the pipe: numbers printed before
      // the writer died are acknowledged as well and must be found in the file.
      if (++seen == killAfter) kill(pid, SIGKILL);
    }
    fclose(acks);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer stopped by itself";

    // Checked before the store opens the file, so that the state judged is the one the kill left.
    ASSERT_EQ(IntegrityCheck(file), "ok") << "round " << round;
    Log log;
    auto s = Settings::Open(file, log);
    ASSERT_TRUE(s->persistent()) << AllWarnings(log);
    EXPECT_TRUE(log.lines().empty()) << AllWarnings(log);
    for (const auto& [key, acked] : lastAcked) {
      // The write after the last acknowledged one may also have landed.
      const int32_t stored = s->GetInt(key);
      // If 305 was the last value acknowledged for "key5", 305 or an unacknowledged 605 is
      // accepted and 5 is not. The remainder check below then rules out a value that belongs to
      // another key.
      ASSERT_GE(stored, acked) << key << " in round " << round;
      ASSERT_EQ(stored % 300, acked % 300) << key;
    }
  }
}

TEST(Settings, EveryAcknowledgedWriteSurvivesKillNine) {
  ExpectEveryAcknowledgedWriteSurvivesKillNine(0);
}

TEST(Settings, EveryWriteOfAnEndedFrameSurvivesKillNine) {
  // Since 37 does not divide 300, frame boundaries fall at different keys from one cycle to the
  // next.
  ExpectEveryAcknowledgedWriteSurvivesKillNine(37);
}

}  // namespace
}  // namespace nf::test
