#include "TestSupport.h"

#include "platform/app/Random.h"

#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>

namespace nf::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string IntegrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return result;
}

std::string AllWarnings(const Log& log) {
  std::string all;
  for (const auto& line : log.lines())
    all += Log::Format(line) + "\n";
  return all;
}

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

TEST(Settings, ValuesSurviveAReopenAndAbsentKeysReadZero) {
  const fs::path file = FreshDir("data") / "settings.db";
  Log log;
  {
    auto s = Settings::Open(file, log);
    ASSERT_TRUE(s->persistent()) << AllWarnings(log);
    EXPECT_EQ(s->GetInt("Money"), 0);
    EXPECT_TRUE(s->SetInt("Money", 120));
    EXPECT_TRUE(s->SetInt("Map_0", 1));
    EXPECT_TRUE(s->SetInt("Map_0_Score", -2147483647 - 1));
    EXPECT_TRUE(s->SetInt("It's \"odd\"; DROP TABLE settings; --", 5));
    EXPECT_TRUE(s->DeleteKey("Map_0"));
  }
  auto s = Settings::Open(file, log);
  EXPECT_EQ(s->GetInt("Money"), 120);
  EXPECT_EQ(s->GetInt("Map_0"), 0);
  EXPECT_FALSE(s->HasKey("Map_0"));
  EXPECT_EQ(s->GetInt("Map_0_Score"), -2147483647 - 1);
  EXPECT_EQ(s->GetInt("It's \"odd\"; DROP TABLE settings; --"), 5);
  EXPECT_TRUE(log.lines().empty()) << AllWarnings(log);
  EXPECT_EQ(IntegrityCheck(file), "ok");
}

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

TEST(Settings, ATruncatedFileIsMovedAsideAndTheValuesThatCanBeReadAreKept) {
  const fs::path dir = FreshDir("data");
  const fs::path file = dir / "settings.db";
  Log log;
  {
    auto s = Settings::Open(file, log);
    for (int i = 0; i < 2000; ++i)
      s->SetInt("a fairly long key to fill pages " + std::to_string(i), i);
  }
  ASSERT_EQ(IntegrityCheck(file), "ok");
  fs::resize_file(file, fs::file_size(file) * 6 / 10);
  log.Clear();
  auto s = Settings::Open(file, log);
  ASSERT_TRUE(s->persistent());
  EXPECT_THAT(AllWarnings(log), HasSubstr("moved aside"));
  EXPECT_EQ(MovedAside(dir).size(), 1u);
  // Whatever was recovered is exactly what had been stored.
  for (const auto& [key, value] : s->values())
    EXPECT_EQ(key, "a fairly long key to fill pages " + std::to_string(value));
  EXPECT_EQ(IntegrityCheck(file), "ok");
}

TEST(Settings, AFolderThatCannotBeMadeFallsBackToMemory) {
  const fs::path dir = FreshDir("data");
  WriteFile(dir / "blocker", "a file where the folder should be");
  Log log;
  auto s = Settings::Open(dir / "blocker" / "settings.db", log);
  EXPECT_FALSE(s->persistent());
  EXPECT_THAT(AllWarnings(log), HasSubstr("in memory only"));
  EXPECT_TRUE(s->SetInt("Money", 9));
  EXPECT_EQ(s->GetInt("Money"), 9);
}

// Runs `body` in a child process where `dir` is a file system of its own that becomes read-only
// once `body` asks for it; answers the child's exit code. As root a mount namespace makes the
// location truly read-only; otherwise the folder's permissions do.
int InReadOnlyChild(const fs::path& dir,
                    const std::function<int(const std::function<void()>&)>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::function<void()> makeReadOnly;
    if (geteuid() == 0) {
      if (unshare(CLONE_NEWNS) != 0 ||
          mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", dir.c_str(), "tmpfs", 0, nullptr) != 0)
        _exit(90);
      makeReadOnly = [&] {
        if (mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) _exit(91);
      };
    } else {
      makeReadOnly = [&] {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(dir / "settings.db", fs::perms::owner_read);
      };
    }
    _exit(body(makeReadOnly));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(Settings, AReadOnlyLocationFallsBackToMemoryWithTheStoredValues) {
  const fs::path dir = FreshDir("data");
  const int code = InReadOnlyChild(dir, [&](const std::function<void()>& makeReadOnly) {
    Log log;
    {
      auto s = Settings::Open(dir / "settings.db", log);
      if (!s->persistent() || !s->SetInt("Money", 77)) return 1;
    }
    makeReadOnly();
    auto s = Settings::Open(dir / "settings.db", log);
    if (s->persistent()) return 2;
    if (s->GetInt("Money") != 77) return 3;
    if (AllWarnings(log).find("in memory only") == std::string::npos) return 4;
    if (!s->SetInt("Money", 5) || s->GetInt("Money") != 5) return 5;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

// A process writing settings is killed at random moments; every write it acknowledged must be in
// the file afterwards, and the file must pass its integrity check.
TEST(Settings, EveryAcknowledgedWriteSurvivesKillNine) {
  const fs::path file = FreshDir("data") / "settings.db";
  Random random(2024);
  std::map<std::string, long> lastAcked;
  long next = 0;
  for (int round = 0; round < 6; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      const std::string first = std::to_string(next);
      execl(NIGHTFALL_SETTINGS_WRITER, "settings_writer", file.c_str(), first.c_str(), nullptr);
      _exit(127);
    }
    close(fds[1]);
    FILE* acks = fdopen(fds[0], "r");
    const int killAfter = random.Range(20, 1500);
    long value = 0;
    int seen = 0;
    while (fscanf(acks, "%ld", &value) == 1) {
      lastAcked["key" + std::to_string(value % 300)] = value;
      next = value + 1;
      if (++seen == killAfter) kill(pid, SIGKILL);
    }
    fclose(acks);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer stopped by itself";

    ASSERT_EQ(IntegrityCheck(file), "ok") << "round " << round;
    Log log;
    auto s = Settings::Open(file, log);
    ASSERT_TRUE(s->persistent()) << AllWarnings(log);
    EXPECT_TRUE(log.lines().empty()) << AllWarnings(log);
    for (const auto& [key, acked] : lastAcked) {
      // The write after the last acknowledged one may also have landed.
      const int32_t stored = s->GetInt(key);
      ASSERT_GE(stored, acked) << key << " in round " << round;
      ASSERT_EQ(stored % 300, acked % 300) << key;
    }
  }
}

}  // namespace
}  // namespace nf::test
