#pragma once
// Stored settings: persistent 32-bit integers by string key, 0 when absent. Outside a frame every
// write is in the file when the call returns (SQLite in WAL mode, one commit per change); inside a
// frame the frame's changes are written and committed together when it ends. Reads come from a
// cache. A broken file, or one whose tables are not the game's, is moved aside and a fresh store
// started with every value that could still be read from it; a location that cannot be written
// falls back to memory. Neither ever stops the game.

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

class Log;
struct StoredRow;

class Settings {
 public:
  /// A store that lives in memory only (tests; the fallback when the file cannot be written).
  Settings();
  /// Opens or creates the store at `file`. Problems are written to `log`, never thrown.
  static std::unique_ptr<Settings> Open(const std::filesystem::path& file, Log& log);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  /// The value under `key`, or 0 when there is none.
  int32_t GetInt(std::string_view key) const;
  /// Stores the value; reads see it at once. Outside a frame: true once it is in the file (or,
  /// for a memory store, in memory). Inside a frame: true once the frame's transaction is open to
  /// take it; the frame's end writes each changed key once into that transaction and commits, and
  /// the value is in the file once EndFrame returns true.
  bool SetInt(std::string_view key, int32_t value);
  /// True when a value is stored under `key`.
  bool HasKey(std::string_view key) const;
  /// Removes the value under `key`; answers as SetInt does.
  bool DeleteKey(std::string_view key);
  /// Every key and value, for the console and tests.
  const std::unordered_map<std::string, int32_t>& values() const { return cache_; }

  /// The warning given on opening (the file was moved aside, or the store lives in memory only),
  /// for the player to see; empty when the file was fine.
  const std::string& notice() const { return notice_; }
  /// False when the store lives in memory only.
  bool persistent() const { return db_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }
  /// Folds the write-ahead log into the file; call at a quiet moment (a scene load). An open
  /// frame's changes are committed first; the frame stays open for later writes.
  void Checkpoint();

  /// Opens a frame: until the matching EndFrame, the changes are gathered into one transaction
  /// (opened by the first change) instead of one commit each. Frames nest; the outermost counts.
  void BeginFrame();
  /// Closes the frame opened by BeginFrame; the outermost commits the frame's changes. True when
  /// they are in the file (or there were none, or the store lives in memory; an inner frame's end
  /// commits nothing and answers true); a failed commit is reported and rolled back, and the
  /// values stay in the cache for this run.
  bool EndFrame();
  /// True between BeginFrame and its matching EndFrame.
  bool inFrame() const { return frameDepth_ > 0; }
  /// Transactions committed to the file since it was opened (tests and the console).
  uint64_t commits() const { return commits_; }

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
  bool Prepare(Log& log);
  bool Execute(sqlite3_stmt* statement);
  bool Write(std::string key, const char* what);
  bool WriteRow(const std::string& key);
  bool JoinFrameTransaction();
  void CommitFrame();
  static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);
#ifdef __EMSCRIPTEN__
  static int OnCommit(void* self);
#endif
  void StoreAll(const std::vector<StoredRow>& rows);
  void ReportWriteFailure(const char* what);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  std::filesystem::path file_;
  std::unordered_map<std::string, int32_t> cache_;
  Log* log_ = nullptr;
  std::string notice_;
  bool reportedFailure_ = false;
  int frameDepth_ = 0;
  // The frame's transaction is open on the connection.
  bool frameTransaction_ = false;
  // The keys this frame changed, written when it commits.
  std::unordered_set<std::string> frameKeys_;
  // A change of this frame did not reach the file; the frame's end answers false.
  bool frameFailed_ = false;
  uint64_t commits_ = 0;
};

}  // namespace nf
