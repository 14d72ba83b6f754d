#include "platform/settings/Settings.h"

#include "platform/app/Log.h"
#include "platform/settings/SettingsSalvage.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

namespace nf {

namespace fs = std::filesystem;

namespace {

// The write-ahead log is folded in at quiet moments; past this many pages it is folded in at once
// so that it cannot grow without bound.
constexpr int kWalPagesLimit = 4000;

using Row = StoredRow;

// The only shape of table the game reads and writes.
constexpr const char* kColumns = "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL";

// Runs a statement that returns one text column, like a pragma; empty on failure.
std::string QueryText(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(st, 0);
    if (text) out = reinterpret_cast<const char*>(text);
  }
  sqlite3_finalize(st);
  return out;
}

// The first column of every row a statement gives.
std::vector<std::string> QueryColumn(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  std::vector<std::string> out;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(st, 0);
      out.push_back(text ? reinterpret_cast<const char*>(text) : "");
    }
  sqlite3_finalize(st);
  return out;
}

// Why the file's tables are not the settings table the game writes; empty when they are, or when
// the file holds no tables yet. Any other shape would fail on every write, run after run.
std::string ShapeProblem(sqlite3* db) {
  constexpr const char* kEntry = "SELECT type FROM sqlite_schema WHERE lower(name) = 'settings'";
  constexpr const char* kAnyTable =
      "SELECT name FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' LIMIT 1";
  constexpr const char* kColumnList =
      "SELECT name || ' ' || upper(type) || "
      "CASE WHEN pk = 1 THEN ' PRIMARY KEY' ELSE '' END || "
      "CASE WHEN \"notnull\" THEN ' NOT NULL' ELSE '' END "
      "FROM pragma_table_xinfo('settings') ORDER BY cid";
  constexpr const char* kKeyCollation =
      "SELECT coll FROM pragma_index_xinfo("
      "(SELECT name FROM pragma_index_list('settings') WHERE origin = 'pk')) WHERE name = 'key'";
  constexpr const char* kTrigger =
      "SELECT name FROM sqlite_schema WHERE type = 'trigger' AND lower(tbl_name) = 'settings'";

  const std::string type = QueryText(db, kEntry);
  if (type.empty())
    return QueryText(db, kAnyTable).empty()
               ? ""
               : "it is not a settings file (it has other tables and none named settings)";
  if (type != "table")
    return "it is not a settings file (its settings entry is a " + type + ", not a table)";
  std::string columns;
  for (const std::string& column : QueryColumn(db, kColumnList))
    columns += (columns.empty() ? "" : ", ") + column;
  if (columns != kColumns)
    return "its settings table has the columns (" + columns + ") instead of (" + kColumns + ")";
  if (QueryText(db, kKeyCollation) != "BINARY")
    return "its settings keys are not told apart byte for byte";
  if (!QueryText(db, kTrigger).empty()) return "a trigger changes its settings table";
  return "";
}

// Reads every row SQLite can; on a damaged file it stops at the first page it cannot read.
std::vector<Row> ReadRows(sqlite3* db) {
  std::vector<Row> rows;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT key, value FROM settings "
                         "WHERE typeof(key) = 'text' AND typeof(value) = 'integer'",
                         -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return rows;
  }
  while (sqlite3_step(st) == SQLITE_ROW) {
    // Whole, by its length: a key may hold a NUL byte, and cut there it would stand for another.
    const unsigned char* key = sqlite3_column_text(st, 0);
    const int length = sqlite3_column_bytes(st, 0);
    if (key)
      rows.push_back({std::string(reinterpret_cast<const char*>(key), static_cast<size_t>(length)),
                      sqlite3_column_int64(st, 1)});
  }
  sqlite3_finalize(st);
  return rows;
}

int32_t ToInt32(int64_t v) {
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Moves the file and its companions aside; answers the new name, or empty on failure.
fs::path MoveAside(const fs::path& file) {
  const std::string stamp = TimeStamp();
  fs::path target = file.string() + ".broken-" + stamp;
  for (int i = 1; fs::exists(target); ++i)
    target = file.string() + ".broken-" + stamp + "-" + std::to_string(i);
  std::error_code ec;
  fs::rename(file, target, ec);
  if (ec) return {};
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path companion = file.string() + suffix;
    if (fs::exists(companion)) fs::rename(companion, target.string() + suffix, ec);
  }
  return target;
}

std::string ImmutableUri(const fs::path& file) {
  std::string uri = "file:";
  for (unsigned char c : file.string()) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
      uri += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri + "?immutable=1";
}

// Opens a database that must already exist and pass the integrity check. On failure `db` is
// left open when the file could be opened at all (so rows can be salvaged), and `why` says why.
enum class OpenResult { Ok, Missing, ReadOnly, Broken, WrongShape };
// A store that can be read but not written: open it immutable, since SQLite cannot make the WAL's
// shared-memory file there and nothing will write the file while we read it.
OpenResult OpenReadOnly(const fs::path& file, sqlite3*& db, std::string& why) {
  sqlite3_close(db);
  db = nullptr;
  if (sqlite3_open_v2(ImmutableUri(file).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                      nullptr) != SQLITE_OK) {
    why = sqlite3_errmsg(db);
    sqlite3_close(db);
    db = nullptr;
    return OpenResult::Broken;
  }
  return OpenResult::ReadOnly;
}

bool IsAccessError(int code) {
  return code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM ||
         code == SQLITE_AUTH;
}

OpenResult OpenExisting(const fs::path& file, sqlite3*& db, std::string& why) {
  db = nullptr;
  if (!fs::exists(file)) return OpenResult::Missing;
  const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (IsAccessError(rc)) return OpenReadOnly(file, db, why);
  if (rc != SQLITE_OK) {
    why = sqlite3_errmsg(db);
    return OpenResult::Broken;
  }
  if (sqlite3_db_readonly(db, "main") == 1) return OpenReadOnly(file, db, why);
  const std::string check = QueryText(db, "PRAGMA integrity_check");
  if (check != "ok") {
    // A folder that takes no new files fails here too: the WAL's companions cannot be made.
    if (check.empty() && IsAccessError(sqlite3_errcode(db))) return OpenReadOnly(file, db, why);
    why = check.empty() ? sqlite3_errmsg(db) : "integrity check: " + check;
    return OpenResult::Broken;
  }
  why = ShapeProblem(db);
  return why.empty() ? OpenResult::Ok : OpenResult::WrongShape;
}

// Every row that can still be read from a file that cannot be used: first what SQLite reads, then,
// when the file is damaged, what its pages still hold past the first page SQLite cannot read.
std::vector<Row> Salvage(sqlite3* db, const fs::path& file, bool damaged) {
  std::vector<Row> rows = db ? ReadRows(db) : std::vector<Row>{};
  if (!damaged) return rows;
  std::unordered_set<std::string> seen;
  for (const Row& r : rows)
    seen.insert(r.key);
  for (Row& r : SalvageSettingsPages(file))
    if (seen.insert(r.key).second) rows.push_back(std::move(r));
  return rows;
}

}  // namespace

Settings::Settings() = default;

int Settings::OnWalCommit(void* self, sqlite3* db, const char*, int pages) {
  ++static_cast<Settings*>(self)->commits_;
  if (pages > kWalPagesLimit)
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;
}

#ifdef __EMSCRIPTEN__
int Settings::OnCommit(void* self) {
  ++static_cast<Settings*>(self)->commits_;
  return 0;  // the commit goes ahead
}
#endif

Settings::~Settings() {
  if (db_) Checkpoint();
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  sqlite3_close(db_);
}

fs::path Settings::DefaultDirectory() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return fs::path(xdg) / "nightfall-outpost";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "nightfall-outpost";
  return fs::current_path() / "nightfall-outpost";
}

std::unique_ptr<Settings> Settings::Open(const fs::path& file, Log& log) {
  auto store = std::make_unique<Settings>();
  store->log_ = &log;
  store->file_ = file;
  auto toMemory = [&](const std::string& why, std::vector<Row> rows) {
    for (const Row& r : rows)
      store->cache_[r.key] = ToInt32(r.value);
    store->notice_ = "Settings: " + why +
                     "; this run keeps its settings in memory only, and changes "
                     "made now will not be kept";
    log.Warning(store->notice_);
    return std::move(store);
  };

  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec && !fs::is_directory(file.parent_path()))
    return toMemory(
        "cannot create the folder " + file.parent_path().string() + " (" + ec.message() + ")", {});

  sqlite3* db = nullptr;
  std::string why;
  std::vector<Row> salvaged;
  const OpenResult opened = OpenExisting(file, db, why);
  switch (opened) {
    case OpenResult::Ok:
      break;
    case OpenResult::ReadOnly: {
      std::vector<Row> rows = ReadRows(db);
      sqlite3_close(db);
      return toMemory(file.string() + " cannot be written", std::move(rows));
    }
    case OpenResult::Broken:
    case OpenResult::WrongShape: {
      salvaged = Salvage(db, file, opened == OpenResult::Broken);
      // The file is kept as it was: its log is not folded into it on closing.
      if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      sqlite3_close(db);
      db = nullptr;
      const fs::path aside = MoveAside(file);
      if (aside.empty())
        return toMemory(
            file.string() + " could not be used (" + why + ") and cannot be moved aside",
            std::move(salvaged));
      store->notice_ = "Settings: " + file.string() + " could not be used (" + why +
                       "); it was moved aside to " + aside.string() +
                       " and a fresh store was started" +
                       (salvaged.empty() ? ""
                                         : " with the " + std::to_string(salvaged.size()) +
                                               " values that could still be read");
      log.Warning(store->notice_);
      break;
    }
    case OpenResult::Missing:
      break;
  }
  if (!db) {
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close(db);
      return toMemory("cannot create " + file.string() + " (" + reason + ")", std::move(salvaged));
    }
  }
  store->db_ = db;
  if (!store->Prepare(log)) {
    std::string reason = sqlite3_errmsg(db);
    std::vector<Row> rows = ReadRows(db);
    sqlite3_finalize(store->upsert_);
    sqlite3_finalize(store->delete_);
    store->upsert_ = store->delete_ = nullptr;
    sqlite3_close(db);
    store->db_ = nullptr;
    for (Row& r : salvaged)
      rows.push_back(std::move(r));
    return toMemory(file.string() + " cannot be written (" + reason + ")", std::move(rows));
  }
  for (const Row& r : ReadRows(db))
    store->cache_[r.key] = ToInt32(r.value);
  store->StoreAll(salvaged);
  return store;
}

void Settings::StoreAll(const std::vector<StoredRow>& rows) {
  if (rows.empty()) return;
  // One transaction: thousands of rows would otherwise wait for the disk thousands of times.
  const bool grouped = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (const StoredRow& r : rows)
    SetInt(r.key, ToInt32(r.value));
  if (grouped && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    ReportWriteFailure("store the values read from the old file");
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

bool Settings::Prepare(Log& log) {
  (void)log;
  if (sqlite3_busy_timeout(db_, 2000) != SQLITE_OK) return false;
#ifdef __EMSCRIPTEN__
  // The browser's file system has no shared memory for a write-ahead log: a rollback journal,
  // emptied after each commit, and each commit counted so that the page copies the file into
  // the browser's storage.
  if (QueryText(db_, "PRAGMA journal_mode=TRUNCATE") != "truncate") return false;
  sqlite3_commit_hook(db_, &Settings::OnCommit, this);
#else
  if (QueryText(db_, "PRAGMA journal_mode=WAL") != "wal") return false;
#endif
  // FULL: a commit is on the disk before the write returns, power cuts included.
  if (sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK)
    return false;
#ifndef __EMSCRIPTEN__
  sqlite3_wal_autocheckpoint(db_, 0);
  sqlite3_wal_hook(db_, &Settings::OnWalCommit, this);
#endif
  if (sqlite3_exec(db_,
                   "CREATE TABLE IF NOT EXISTS settings("
                   "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID",
                   nullptr, nullptr, nullptr) != SQLITE_OK)
    return false;
  if (sqlite3_prepare_v3(db_,
                         "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK)
    return false;
  if (sqlite3_prepare_v3(db_, "DELETE FROM settings WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                         &delete_, nullptr) != SQLITE_OK)
    return false;
  // A test write proves the file takes changes (a read-only file opens fine for reading).
  return sqlite3_exec(db_, "BEGIN IMMEDIATE; COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

int32_t Settings::GetInt(std::string_view key) const {
  auto it = cache_.find(std::string(key));
  return it == cache_.end() ? 0 : it->second;
}

bool Settings::HasKey(std::string_view key) const {
  return cache_.count(std::string(key)) > 0;
}

bool Settings::Execute(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return rc == SQLITE_DONE;
}

void Settings::ReportWriteFailure(const char* what) {
  if (reportedFailure_ || !log_) return;
  reportedFailure_ = true;
  log_->Error(std::string("Settings: could not ") + what + " in " + file_.string() + " (" +
              sqlite3_errmsg(db_) + "); the value is kept for this run only");
}

bool Settings::SetInt(std::string_view key, int32_t value) {
  std::string k(key);
  auto it = cache_.find(k);
  if (it != cache_.end() && it->second == value) return true;  // already stored
  cache_[k] = value;
  if (!db_) return true;
  return Write(std::move(k), "store a value");
}

bool Settings::DeleteKey(std::string_view key) {
  std::string k(key);
  if (cache_.erase(k) == 0) return true;
  if (!db_) return true;
  return Write(std::move(k), "delete a value");
}

bool Settings::WriteRow(const std::string& key) {
  const auto it = cache_.find(key);
  sqlite3_stmt* statement = it == cache_.end() ? delete_ : upsert_;
  sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (it != cache_.end()) sqlite3_bind_int64(statement, 2, it->second);
  return Execute(statement);
}

bool Settings::Write(std::string key, const char* what) {
  // In a frame a key is written once, when the frame ends, however often it changed: a thousand
  // pickups of money cost one row.
  if (JoinFrameTransaction()) {
    frameKeys_.insert(std::move(key));
    return true;
  }
  if (WriteRow(key)) return true;
  ReportWriteFailure(what);
  return false;
}

bool Settings::JoinFrameTransaction() {
  if (frameDepth_ == 0) return false;
  if (!frameTransaction_)
    frameTransaction_ =
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  // Without a transaction the change is committed on its own, as outside a frame.
  return frameTransaction_;
}

void Settings::CommitFrame() {
  if (std::exchange(frameTransaction_, false)) {
    bool written = !sqlite3_get_autocommit(db_);
    for (const std::string& key : frameKeys_)
      written = written && WriteRow(key);
    if (!written || sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      frameFailed_ = true;
      // Told before the rollback, which would replace SQLite's account of the failure.
      ReportWriteFailure("store the changes of a frame");
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  frameKeys_.clear();
  if (frameFailed_) ReportWriteFailure("store the changes of a frame");
}

void Settings::BeginFrame() {
  ++frameDepth_;
}

bool Settings::EndFrame() {
  if (frameDepth_ == 0 || --frameDepth_ > 0) return true;
  if (!db_) return true;
  CommitFrame();
  return !std::exchange(frameFailed_, false);
}

void Settings::Checkpoint() {
  if (!db_) return;
  CommitFrame();
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace nf
