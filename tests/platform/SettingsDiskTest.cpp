// The settings store never waits for the disk on the thread that writes (the frame thread): its
// commits are in the file for every reader and safe from the game being killed when the call
// returns, and its own thread makes them safe from a power cut and folds the log into the file.

#include "SettingsFile.h"
#include "TestSupport.h"

#include <sqlite3.h>

#include <atomic>
#include <cstddef>
#include <fstream>
#include <functional>
#include <thread>

namespace nf::test {
namespace {

namespace fs = std::filesystem;

// SQLite's default file system, counting the flushes (xSync) asked for on the thread that made it
// and on every other thread, for as long as it lives.
class SyncCounter {
 public:
  SyncCounter() : owner_(std::this_thread::get_id()) {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "nightfall-test-syncs";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = &SyncCounter::Open;
    current_ = this;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~SyncCounter() {
    sqlite3_vfs_unregister(&vfs_);
    current_ = nullptr;
  }
  SyncCounter(const SyncCounter&) = delete;
  SyncCounter& operator=(const SyncCounter&) = delete;

  /// Flushes asked for on the thread that made the counter, and on the others.
  int here() const { return here_; }
  int elsewhere() const { return elsewhere_; }
  void Reset() { here_ = elsewhere_ = 0; }

 private:
  // The real file sits right behind this header.
  struct File {
    sqlite3_file base;
    alignas(std::max_align_t) unsigned char pad[1];
  };
  static sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1);
  }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
    sqlite3_file* real = Real(f);
    const int rc = current_->real_->xOpen(current_->real_, name, real, flags, out);
    f->pMethods = real->pMethods ? &kMethods : nullptr;
    return rc;
  }
  static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
  static int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    return Real(f)->pMethods->xRead(Real(f), p, n, at);
  }
  static int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    return Real(f)->pMethods->xWrite(Real(f), p, n, at);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
  }
  static int Sync(sqlite3_file* f, int flags) {
    ++(std::this_thread::get_id() == current_->owner_ ? current_->here_ : current_->elsewhere_);
    return Real(f)->pMethods->xSync(Real(f), flags);
  }
  static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
  }
  static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
  static int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
  }
  static int CheckReserved(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
  }
  static int Control(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
  }
  static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
  static int Device(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
  static int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
  }
  static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
  }
  static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
  static int ShmUnmap(sqlite3_file* f, int remove) {
    return Real(f)->pMethods->xShmUnmap(Real(f), remove);
  }
  static int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), at, n, out);
  }
  static int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    return Real(f)->pMethods->xUnfetch(Real(f), at, p);
  }
  static constexpr sqlite3_io_methods kMethods = {
      3,        &Close,      &Read,          &Write,   &Truncate,   &Sync,   &FileSize,
      &Lock,    &Unlock,     &CheckReserved, &Control, &SectorSize, &Device, &ShmMap,
      &ShmLock, &ShmBarrier, &ShmUnmap,      &Fetch,   &Unfetch};

  static inline SyncCounter* current_ = nullptr;
  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  std::thread::id owner_;
  std::atomic<int> here_{0};
  std::atomic<int> elsewhere_{0};
};

// The value under `key` in the settings file alone, without its write-ahead log: what has been
// folded into the file; -1 when it is not there.
long long InFileWithoutLog(const fs::path& file, const std::string& key) {
  const fs::path dir = FreshDir("without-log");
  fs::copy_file(file, dir / "copy.db");
  // Read-write: a file in WAL mode opens only where its log can be made (an empty one here).
  sqlite3* db = nullptr;
  long long value = -1;
  if (sqlite3_open_v2((dir / "copy.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

std::string Key(int i) {
  return "a fairly long key to fill the log's pages " + std::to_string(i);
}

struct Writes {
  const char* what;
  std::function<void(Settings&)> apply;
  const char* key;
  long long inFile;  // what a second connection reads under `key` right after
};

TEST(SettingsDisk, NoWriteWaitsForTheDiskOnTheThreadThatMakesIt) {
  const Writes cases[] = {
      {"a change outside a frame", [](Settings& s) { EXPECT_TRUE(s.SetInt("Money", 5)); }, "Money",
       5},
      {"a deletion outside a frame",
       [](Settings& s) {
         EXPECT_TRUE(s.SetInt("Money", 5));
         EXPECT_TRUE(s.DeleteKey("Money"));
       },
       "Money", -1},
      {"a frame of a thousand changes",
       [](Settings& s) {
         s.BeginFrame();
         for (int i = 0; i < 1000; ++i)
           EXPECT_TRUE(s.SetInt("Money", i));
         EXPECT_TRUE(s.EndFrame());
       },
       "Money", 999},
      {"a scene load in the middle of a frame",
       [](Settings& s) {
         Settings::Frame frame(s);
         s.SetInt("Wave", 2);
         s.Checkpoint();
         s.SetInt("Wave", 3);
       },
       "Wave", 3},
  };
  for (const Writes& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = FreshDir("data") / "settings.db";
    SyncCounter syncs;
    Log log;
    auto s = Settings::Open(file, log);
    ASSERT_TRUE(s->persistent()) << log.lines().size();
    ASSERT_TRUE(s->WaitForDisk());
    syncs.Reset();
    const uint64_t before = s->commits();
    c.apply(*s);
    EXPECT_EQ(syncs.here(), 0) << "the writing thread waited for the disk";
    EXPECT_EQ(InFile(file, c.key), c.inFile) << "every reader sees the change at once";
    EXPECT_GT(s->commits(), before);
    EXPECT_TRUE(s->WaitForDisk());
    EXPECT_EQ(s->commitsOnDisk(), s->commits()) << "the store's thread flushed every commit";
    EXPECT_GE(s->diskFlushes(), 1u);
    EXPECT_EQ(syncs.here(), 0);
    EXPECT_TRUE(log.lines().empty());
  }
}

// Folding the log into the file waits for the disk twice; a scene load asks for it once the log
// has grown, and the store's own thread does it.
TEST(SettingsDisk, AGrownLogIsFoldedIntoTheFileOffTheWritingThread) {
  const fs::path file = FreshDir("data") / "settings.db";
  SyncCounter syncs;
  Log log;
  auto s = Settings::Open(file, log);
  ASSERT_TRUE(s->persistent());
  ASSERT_TRUE(s->WaitForDisk());
  s->SetInt("Small", 1);
  s->Checkpoint();
  ASSERT_TRUE(s->WaitForDisk());
  EXPECT_EQ(InFileWithoutLog(file, "Small"), -1) << "a short log waits for a later fold";
  // Some 6 MB of log: more than a scene load leaves alone, less than forces a fold at once.
  const fs::path wal = file.string() + "-wal";
  for (int frame = 0; frame < 100000 && fs::file_size(wal) < (6u << 20); ++frame) {
    Settings::Frame f(*s);
    for (int i = 0; i < 100; ++i)
      s->SetInt(Key((frame * 100 + i) % 4000), frame);
  }
  ASSERT_LT(fs::file_size(wal), 8u << 20);
  const int32_t last = s->GetInt(Key(3999));
  syncs.Reset();
  s->Checkpoint();
  EXPECT_EQ(syncs.here(), 0) << "the writing thread waited for the disk";
  ASSERT_TRUE(s->WaitForDisk());
  EXPECT_GE(syncs.elsewhere(), 2) << "the log, then the file, are flushed by the fold";
  EXPECT_EQ(InFileWithoutLog(file, "Small"), 1);
  EXPECT_EQ(InFileWithoutLog(file, Key(3999)), last);
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace nf::test
