#pragma once
// Stored settings: persistent 32-bit integers by string key, 0 when absent. Every write is in the
// file when the call returns (SQLite in WAL mode, one statement per change); reads come from a
// cache. A broken file, or one whose tables are not the game's, is moved aside and a fresh store
// started with every value that could still be read from it; a location that cannot be written
// falls back to memory. Neither ever stops the game.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
  /// Stores the value; true once it is in the file (or, for a memory store, in memory).
  bool SetInt(std::string_view key, int32_t value);
  bool HasKey(std::string_view key) const;
  bool DeleteKey(std::string_view key);
  /// Every key and value, for the console and tests.
  const std::unordered_map<std::string, int32_t>& values() const { return cache_; }

  /// The warning given on opening (the file was moved aside, or the store lives in memory only),
  /// for the player to see; empty when the file was fine.
  const std::string& notice() const { return notice_; }
  /// False when the store lives in memory only.
  bool persistent() const { return db_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }
  /// Folds the write-ahead log into the file; call at a quiet moment (a scene load).
  void Checkpoint();

  /// Where the store lives by default: $XDG_DATA_HOME/nightfall-outpost, else
  /// ~/.local/share/nightfall-outpost.
  static std::filesystem::path DefaultDirectory();
  static constexpr const char* kFileName = "settings.db";

 private:
  bool Prepare(Log& log);
  bool Execute(sqlite3_stmt* statement);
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
};

}  // namespace nf
