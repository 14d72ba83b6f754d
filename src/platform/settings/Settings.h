#pragma once
// Stored settings: persistent 32-bit integers by string key, 0 when absent. Outside a frame every
// write is in the file when the call returns (SQLite in WAL mode, one commit per change); inside a
// frame the frame's changes are written and committed together when it ends. A commit is safe
// from the game being killed when it returns, and no call waits for the disk: a thread of the
// store makes the commits safe from a power cut a moment later (DiskFlusher). Reads come from a
// cache. A broken file (one that fails its integrity check), or one whose tables are not the
// game's, is moved aside and a fresh store started with every value that could still be read from
// it. A file that another copy of the game holds is waited for, a while, and never moved aside. A
// file that cannot be written (a full disk, an I/O error, a read-only location) stays where it
// is: its values are read and played with, writes answer false and are kept in memory, and they
// reach the file once it takes them again. None of these ever stops the game.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace nf {

class DiskFlusher;
class Log;
struct StoredRow;

class Settings {
 public:
  /// A store that lives in memory only (tests; the fallback when the file cannot be written).
  Settings();
  /// Opens or creates the store at `file`. Problems are written to `log`, never thrown.
  static std::unique_ptr<Settings> Open(const std::filesystem::path& file, Log& log);
  /// Reads the store at `file` and never writes it: its writes answer false and stay in memory.
  /// For a copy of the game that finds the store in use by another (`why` says so, for the
  /// notice).
  static std::unique_ptr<Settings> OpenForReading(const std::filesystem::path& file,
                                                  const std::string& why, Log& log);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  /// The value under `key`, or 0 when there is none.
  int32_t GetInt(std::string_view key) const;
  /// Stores the value; reads see it at once. Outside a frame: true once it is in the file (or,
  /// for a store made in memory, in memory). Inside a frame: true once the frame's transaction is
  /// open to take it; the frame's end writes each changed key once into that transaction and
  /// commits, and the value is in the file once EndFrame returns true. False when the file does
  /// not take it now: the value is kept and written with the next write that reaches the file.
  bool SetInt(std::string_view key, int32_t value);
  /// True when a value is stored under `key`.
  bool HasKey(std::string_view key) const;
  /// Removes the value under `key`; answers as SetInt does.
  bool DeleteKey(std::string_view key);
  /// Every key and value, for the console and tests.
  const std::unordered_map<std::string, int32_t>& values() const { return cache_; }

  /// The warning given on opening (the file was moved aside, is in use, or cannot be written),
  /// for the player to see; empty when the file was fine.
  const std::string& notice() const { return notice_; }
  /// True while the store writes to its file (false in memory, and while the file cannot be
  /// written).
  bool persistent() const { return db_ != nullptr; }
  /// True when the file could not be written when the store opened and is tried again before
  /// later writes.
  bool waitingForFile() const { return retry_; }
  const std::filesystem::path& file() const { return file_; }
  /// A quiet moment (a scene load): an open frame's changes are committed, and a write-ahead log
  /// that has grown is folded into the file (off the frame thread). The frame stays open for
  /// later writes.
  void Checkpoint();

  /// Opens a frame: until the matching EndFrame, the changes are gathered into one transaction
  /// (opened by the first change) instead of one commit each. Frames nest; the outermost counts.
  void BeginFrame();
  /// Closes the frame opened by BeginFrame; the outermost commits the frame's changes. True when
  /// they are in the file (or there were none, or the store was made in memory; an inner frame's
  /// end commits nothing and answers true); a failed commit is reported and rolled back, and the
  /// values stay in the cache and go to the file with the next write that reaches it.
  bool EndFrame();
  /// True between BeginFrame and its matching EndFrame.
  bool inFrame() const { return frameDepth_ > 0; }
  /// Transactions committed to the file since it was opened (tests and the console).
  uint64_t commits() const { return commits_; }
  /// How many of those commits are known to be on the disk, safe from a power cut too.
  uint64_t commitsOnDisk() const;
  /// Flushes of the write-ahead log made off the frame thread (the benchmarks).
  uint64_t diskFlushes() const;
  /// Waits until every commit is on the disk and an asked-for checkpoint is done (shutdown,
  /// tests; never in a frame). False when the disk refused a flush since the last wait.
  bool WaitForDisk();

  /// A frame for as long as the guard lives; it ends, and commits, when the guard goes.
  class Frame {
   public:
    /// Opens a frame on `settings`.
    explicit Frame(Settings& settings) : settings_(settings) { settings_.BeginFrame(); }
    ~Frame() { settings_.EndFrame(); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

   private:
    Settings& settings_;
  };

  /// Where the store lives by default: $XDG_DATA_HOME/nightfall-outpost, else
  /// ~/.local/share/nightfall-outpost.
  static std::filesystem::path DefaultDirectory();
  static constexpr const char* kFileName = "settings.db";

 private:
  void Attach();
  bool Reattach();
  void ToMemory(const std::string& why, const std::vector<StoredRow>& rows);
  void WaitForFile(const std::string& why, const std::vector<StoredRow>& rows, bool unsaved);
  void AdoptConnection(sqlite3* db, const std::vector<StoredRow>& salvaged);
  bool Prepare();
  void Detach();
  bool Execute(sqlite3_stmt* statement);
  bool Write(std::string key, const char* what);
  bool WriteRow(const std::string& key);
  bool WriteUnsaved(const char* what);
  void WritesResumed();
  bool JoinFrameTransaction();
  void CommitFrame();
#ifndef __EMSCRIPTEN__
  static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);
#else
  static int OnCommit(void* self);
#endif
  void StoreAll(const std::vector<StoredRow>& rows);
  void ReportWriteFailure(const char* what);
  void TellFlushFailures();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  std::filesystem::path file_;
  std::unordered_map<std::string, int32_t> cache_;
  Log* log_ = nullptr;
  std::string notice_;
  bool reportedFailure_ = false;
  // A store opened on a file rather than made in memory: without a connection its writes fail.
  bool fromFile_ = false;
  // The file could not be written at opening; it is opened again before a later write.
  bool retry_ = false;
  // A change was kept since the file was last tried: the frame's end tries it again.
  bool retryWanted_ = false;
  // Keys whose value in the cache is not in the file yet (its writes failed, or the file could not
  // be written); written with the next write that reaches the file.
  std::unordered_set<std::string> unsaved_;
  int frameDepth_ = 0;
  // The frame's transaction is open on the connection.
  bool frameTransaction_ = false;
  // The keys this frame changed, written when it commits.
  std::unordered_set<std::string> frameKeys_;
  // A change of this frame did not reach the file; the frame's end answers false.
  bool frameFailed_ = false;
  uint64_t commits_ = 0;
#ifndef __EMSCRIPTEN__
  // Waits for the disk on its own thread; made with the first connection that takes writes.
  std::unique_ptr<DiskFlusher> flusher_;
  // Pages in the write-ahead log after the last commit.
  int walPages_ = 0;
  // Failed flushes already told (once a run).
  uint64_t flushFailuresTold_ = 0;
#endif
};

}  // namespace nf
