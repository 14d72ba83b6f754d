#include "platform/settings/Settings.h"

#include "platform/log/Log.h"
#include "platform/settings/DiskFlusher.h"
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

// The write-ahead log is folded in at quiet moments once it holds this many pages, and past the
// limit at once, so that it cannot grow without bound. Each fold makes the next commit start the
// log again, which waits for the disk once (its first page is flushed): so not at every scene load.
#ifndef __EMSCRIPTEN__
constexpr int kWalPagesQuiet = 1000;
constexpr int kWalPagesLimit = 4000;
#endif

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

// How long opening and each write wait for a lock that another connection holds (another copy
// of the game opening or writing the same folder) before they give up.
constexpr int kBusyWaitMs = 2000;

// What a failed SQLite call says about the file: another connection holds it, it cannot be
// written or read here (a full disk, an I/O error, a read-only location), or it is damaged.
enum class Failure { Busy, Access, Damage };
Failure Classify(int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Failure::Busy;
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_NOLFS:
      return Failure::Access;
    default:
      return Failure::Damage;
  }
}

// How an existing file opened. Only Broken and WrongShape files are moved aside.
enum class OpenResult { Ok, Missing, InUse, Unwritable, Broken, WrongShape };

OpenResult FromFailure(int code) {
  switch (Classify(code)) {
    case Failure::Busy:
      return OpenResult::InUse;
    case Failure::Access:
      return OpenResult::Unwritable;
    case Failure::Damage:
      break;
  }
  return OpenResult::Broken;
}

// Checks a file opened by `db`: its integrity, then the shape of its tables.
OpenResult Check(sqlite3* db, std::string& why) {
  const std::string check = QueryText(db, "PRAGMA integrity_check");
  if (check.empty()) {
    why = sqlite3_errmsg(db);
    return FromFailure(sqlite3_extended_errcode(db));
  }
  if (check != "ok") {
    why = "integrity check: " + check;
    return OpenResult::Broken;
  }
  why = ShapeProblem(db);
  return why.empty() ? OpenResult::Ok : OpenResult::WrongShape;
}

// Opens a database that must already exist for writing and checks it. On failure `db` is left
// open when the file could be opened at all (so rows can be salvaged), and `why` says why. A lock
// held by another connection is waited for, a while: that file is in use, not broken.
OpenResult OpenExisting(const fs::path& file, sqlite3*& db, std::string& why) {
  db = nullptr;
  if (!fs::exists(file)) return OpenResult::Missing;
  const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    why = db ? sqlite3_errmsg(db) : "out of memory";
    return FromFailure(rc);
  }
  sqlite3_busy_timeout(db, kBusyWaitMs);
  if (sqlite3_db_readonly(db, "main") == 1) {
    why = "it is read-only here";
    return OpenResult::Unwritable;
  }
  // A folder that takes no new files, or a full disk, fails here too: the WAL's companions
  // cannot be made.
  return Check(db, why);
}

// Reads a file that cannot be written here without writing a byte: SQLite reads the file as it
// lies (immutable, so that it makes no shared-memory file, which a full disk or a read-only
// folder would refuse). When a write-ahead log lies beside it, whose newest values SQLite cannot
// reach without that file, the pages of both are read directly, the log's winning; the file's
// own pages may then be mid-way through a fold of the log, so they are not checked on their own.
// Answers Unwritable with the rows, or Broken or WrongShape when the file fails its check.
OpenResult ReadUnwritable(const fs::path& file, std::vector<Row>& rows, std::string& why) {
  std::error_code ec;
  const auto logSize = fs::file_size(file.string() + "-wal", ec);
  if (!ec && logSize > 0) {
    rows = SalvageSettingsPages(file);
    return OpenResult::Unwritable;
  }
  sqlite3* db = nullptr;
  OpenResult result = OpenResult::Unwritable;
  if (sqlite3_open_v2(ImmutableUri(file).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                      nullptr) == SQLITE_OK) {
    std::string problem;
    const OpenResult checked = Check(db, problem);
    if (checked == OpenResult::Broken || checked == OpenResult::WrongShape) {
      why = problem;
      result = checked;
    }
    rows = ReadRows(db);
  }
  sqlite3_close(db);
  return result;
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

#ifndef __EMSCRIPTEN__
int Settings::OnWalCommit(void* self, sqlite3*, const char*, int pages) {
  Settings& store = *static_cast<Settings*>(self);
  ++store.commits_;
  store.walPages_ = pages;
  if (store.flusher_) {
    store.flusher_->Committed(store.commits_);
    if (pages > kWalPagesLimit) store.flusher_->RequestCheckpoint();
  }
  return SQLITE_OK;
}
#else
int Settings::OnCommit(void* self) {
  ++static_cast<Settings*>(self)->commits_;
  return 0;  // the commit goes ahead
}
#endif

Settings::~Settings() {
  Checkpoint();
#ifndef __EMSCRIPTEN__
  // The last commits reach the disk, and the flusher's connection closes before this one, which
  // then folds what is left of the log into the file.
  flusher_.reset();
#endif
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
  store->fromFile_ = true;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec && !fs::is_directory(file.parent_path()))
    store->ToMemory(
        "cannot create the folder " + file.parent_path().string() + " (" + ec.message() + ")", {});
  else
    store->Attach();
  return store;
}

std::unique_ptr<Settings> Settings::OpenForReading(const fs::path& file, const std::string& why,
                                                   Log& log) {
  auto store = std::make_unique<Settings>();
  store->log_ = &log;
  store->file_ = file;
  store->fromFile_ = true;
  std::vector<Row> rows;
  std::string problem;  // a broken file is the business of the copy that writes it
  if (fs::exists(file)) ReadUnwritable(file, rows, problem);
  store->ToMemory(why, rows);
  return store;
}

void Settings::ToMemory(const std::string& why, const std::vector<StoredRow>& rows) {
  for (const Row& r : rows)
    cache_[r.key] = ToInt32(r.value);
  const std::string told = "Settings: " + why +
                           "; this run keeps its settings in memory only, and changes made now "
                           "will not be kept";
  notice_ = notice_.empty() ? told : notice_ + ". " + told;
  if (log_) log_->Warning(told);
}

void Settings::WaitForFile(const std::string& why, const std::vector<StoredRow>& rows,
                           bool unsaved) {
  for (const Row& r : rows) {
    cache_[r.key] = ToInt32(r.value);
    if (unsaved) unsaved_.insert(r.key);
  }
  retry_ = true;
  // Told once here; the writes that fail from now on are not told again one by one.
  reportedFailure_ = true;
  const std::string told = "Settings: " + file_.string() + " " + why +
                           "; writes to it are failing, so this run plays with the " +
                           std::to_string(cache_.size()) +
                           (cache_.size() == 1 ? " value" : " values") +
                           " read and keeps its changes in memory only until the file takes them "
                           "again";
  notice_ = notice_.empty() ? told : notice_ + ". " + told;
  if (log_) log_->Warning(told);
}

// Opens the file for writing. A broken file is moved aside first and a fresh one started with the
// values still read from it; a file in use, or one that cannot be written, stays where it is.
void Settings::Attach() {
  sqlite3* db = nullptr;
  std::string why;
  OpenResult opened = OpenExisting(file_, db, why);
  if (opened == OpenResult::Unwritable) {
    sqlite3_close(db);
    db = nullptr;
    std::vector<Row> rows;
    const std::string reason = why;
    opened = ReadUnwritable(file_, rows, why);
    if (opened == OpenResult::Unwritable)
      return WaitForFile("cannot be written (" + reason + ")", rows, false);
  }
  std::vector<Row> salvaged;
  switch (opened) {
    case OpenResult::InUse:
      sqlite3_close(db);
      return ToMemory(
          file_.string() + " is held by another program and did not come free (" + why + ")", {});
    case OpenResult::Broken:
    case OpenResult::WrongShape: {
      salvaged = Salvage(db, file_, opened == OpenResult::Broken);
      // The file is kept as it was: its log is not folded into it on closing.
      if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      sqlite3_close(db);
      db = nullptr;
      const fs::path aside = MoveAside(file_);
      if (aside.empty())
        return ToMemory(
            file_.string() + " could not be used (" + why + ") and cannot be moved aside",
            salvaged);
      notice_ = "Settings: " + file_.string() + " could not be used (" + why +
                "); it was moved aside to " + aside.string() + " and a fresh store was started" +
                (salvaged.empty() ? ""
                                  : " with the " + std::to_string(salvaged.size()) +
                                        " values that could still be read");
      if (log_) log_->Warning(notice_);
      break;
    }
    default:
      break;
  }
  if (!db && sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr) != SQLITE_OK) {
    const std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return WaitForFile("cannot be created (" + reason + ")", salvaged, true);
  }
  AdoptConnection(db, salvaged);
}

// Writes through `db` from now on, once it takes writes; `salvaged` are values of a file moved
// aside, for the fresh one.
void Settings::AdoptConnection(sqlite3* db, const std::vector<StoredRow>& salvaged) {
  db_ = db;
  if (!Prepare()) {
    const std::string reason = sqlite3_errmsg(db_);
    for (const Row& r : ReadRows(db_))
      cache_[r.key] = ToInt32(r.value);
    Detach();
    return WaitForFile("cannot be written (" + reason + ")", salvaged, true);
  }
  for (const Row& r : ReadRows(db_))
    cache_[r.key] = ToInt32(r.value);
  StoreAll(salvaged);
}

bool Settings::Reattach() {
  if (!retry_) return false;
  retryWanted_ = false;
  sqlite3* db = nullptr;
  std::string why;
  const OpenResult opened = OpenExisting(file_, db, why);
  if (opened == OpenResult::Missing) {
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      sqlite3_close(db);
      return false;
    }
  } else if (opened != OpenResult::Ok) {
    sqlite3_close(db);
    if (opened == OpenResult::Broken || opened == OpenResult::WrongShape) {
      // It could not be checked at opening; the next start moves it aside and salvages it.
      retry_ = false;
      if (log_)
        log_->Error("Settings: " + file_.string() + " could not be used (" + why +
                    "); this run keeps its changes in memory only");
    }
    return false;
  }
  db_ = db;
  if (!Prepare()) {
    Detach();
    return false;
  }
  retry_ = false;
  // What another program stored meanwhile is read in; this run's own changes win.
  for (const Row& r : ReadRows(db_))
    if (unsaved_.count(r.key) == 0) cache_[r.key] = ToInt32(r.value);
  return true;
}

void Settings::Detach() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  upsert_ = delete_ = nullptr;
  sqlite3_close(db_);
  db_ = nullptr;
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
    for (const StoredRow& r : rows)
      unsaved_.insert(r.key);
  }
}

bool Settings::Prepare() {
  if (sqlite3_busy_timeout(db_, kBusyWaitMs) != SQLITE_OK) return false;
#ifdef __EMSCRIPTEN__
  // The browser's file system has no shared memory for a write-ahead log: a rollback journal,
  // emptied after each commit, and each commit counted so that the page copies the file into
  // the browser's storage.
  if (QueryText(db_, "PRAGMA journal_mode=TRUNCATE") != "truncate") return false;
  sqlite3_commit_hook(db_, &Settings::OnCommit, this);
#else
  if (QueryText(db_, "PRAGMA journal_mode=WAL") != "wal") return false;
#endif
#ifdef __EMSCRIPTEN__
  // The browser's files live in memory, where a flush costs nothing; the page copies them into
  // the browser's storage after the frames that commit.
  constexpr const char* kSync = "PRAGMA synchronous=FULL";
#else
  // NORMAL: a commit is in the log, safe from the game being killed, when the write returns,
  // without waiting for the disk; the flusher's thread waits for it. The log stays whole across
  // a power cut either way (SQLite still flushes it before each checkpoint and restart).
  constexpr const char* kSync = "PRAGMA synchronous=NORMAL";
#endif
  if (sqlite3_exec(db_, kSync, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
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
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE; COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
    return false;
#ifndef __EMSCRIPTEN__
  if (!flusher_) flusher_ = std::make_unique<DiskFlusher>(file_);
  // A log that starts flushes its first page: it starts now, at opening, rather than at the
  // first change of a frame (the same value written back changes nothing).
  const std::string version = QueryText(db_, "PRAGMA user_version");
  if (version.empty() || sqlite3_exec(db_, ("PRAGMA user_version = " + version).c_str(), nullptr,
                                      nullptr, nullptr) != SQLITE_OK)
    return false;
#endif
  return true;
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
              (db_ ? sqlite3_errmsg(db_) : "the file cannot be written") +
              "); this run keeps the change and writes it once the file takes writes again");
}

void Settings::WritesResumed() {
  if (!std::exchange(reportedFailure_, false) || !log_) return;
  log_->Info("Settings: " + file_.string() + " takes writes again; the changes kept meanwhile " +
             "are in it");
}

bool Settings::SetInt(std::string_view key, int32_t value) {
  std::string k(key);
  auto it = cache_.find(k);
  if (it != cache_.end() && it->second == value) return true;  // already stored
  cache_[k] = value;
  if (!db_ && !fromFile_) return true;
  return Write(std::move(k), "store a value");
}

bool Settings::DeleteKey(std::string_view key) {
  std::string k(key);
  if (cache_.erase(k) == 0) return true;
  if (!db_ && !fromFile_) return true;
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
  if (!db_) {
    // The file could not be written: the change is kept, and the file tried again now (in a
    // frame, once when the frame ends rather than at every change).
    unsaved_.insert(std::move(key));
    retryWanted_ = true;
    if (inFrame() || !Reattach()) return false;
    return WriteUnsaved(what);
  }
  // In a frame a key is written once, when the frame ends, however often it changed: a thousand
  // pickups of money cost one row.
  if (JoinFrameTransaction()) {
    frameKeys_.insert(std::move(key));
    return true;
  }
  if (unsaved_.empty()) {
    if (WriteRow(key)) return true;
    unsaved_.insert(std::move(key));
    ReportWriteFailure(what);
    return false;
  }
  unsaved_.insert(std::move(key));
  return WriteUnsaved(what);
}

bool Settings::WriteUnsaved(const char* what) {
  if (unsaved_.empty()) return true;
  const bool grouped = unsaved_.size() > 1;
  bool written =
      !grouped || sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (const std::string& key : unsaved_)
    written = written && WriteRow(key);
  if (grouped && written)
    written = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!written) {
    // Told before the rollback, which would replace SQLite's account of the failure.
    ReportWriteFailure(what);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  unsaved_.clear();
  WritesResumed();
  return true;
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
    // The changes kept from writes that failed before go with the frame's.
    frameKeys_.insert(unsaved_.begin(), unsaved_.end());
    bool written = !sqlite3_get_autocommit(db_);
    for (const std::string& key : frameKeys_)
      written = written && WriteRow(key);
    if (!written || sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      frameFailed_ = true;
      // Told before the rollback, which would replace SQLite's account of the failure.
      ReportWriteFailure("store the changes of a frame");
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      unsaved_.insert(frameKeys_.begin(), frameKeys_.end());
    } else {
      unsaved_.clear();
      WritesResumed();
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
  TellFlushFailures();
  if (!db_) {
    if (!retryWanted_) return true;
    return Reattach() && WriteUnsaved("store the changes of a frame");
  }
  CommitFrame();
  return !std::exchange(frameFailed_, false);
}

void Settings::Checkpoint() {
  if (!db_) {
    // A quiet moment to try again a file that could not be written.
    if (!unsaved_.empty() && Reattach()) WriteUnsaved("store the changes kept meanwhile");
    return;
  }
  CommitFrame();
  // Changes kept from writes that failed go in now, once the disk takes them again.
  if (!unsaved_.empty()) WriteUnsaved("store the changes kept meanwhile");
#ifndef __EMSCRIPTEN__
  // Folding the log in waits for the disk twice: off the frame thread.
  if (flusher_) {
    if (walPages_ >= kWalPagesQuiet) flusher_->RequestCheckpoint();
    return;
  }
#endif
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

uint64_t Settings::commitsOnDisk() const {
#ifndef __EMSCRIPTEN__
  if (flusher_) return flusher_->flushedCommit();
#endif
  return commits_;
}

uint64_t Settings::diskFlushes() const {
#ifndef __EMSCRIPTEN__
  if (flusher_) return flusher_->flushes();
#endif
  return 0;
}

bool Settings::WaitForDisk() {
#ifndef __EMSCRIPTEN__
  if (flusher_) {
    const bool ok = flusher_->Wait();
    TellFlushFailures();
    return ok;
  }
#endif
  return true;
}

void Settings::TellFlushFailures() {
#ifndef __EMSCRIPTEN__
  // Told once a run: the changes are stored and read back, but a power cut could take the newest.
  if (!flusher_ || !log_ || flushFailuresTold_ != 0) return;
  flushFailuresTold_ = flusher_->failures();
  if (flushFailuresTold_ != 0)
    log_->Error("Settings: the disk did not confirm writing " + file_.string() +
                "-wal; the newest changes are kept, but a power cut could take them");
#endif
}

}  // namespace nf
