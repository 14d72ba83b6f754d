#pragma once
// Reading a settings file behind the store's back, for the tests of what is durable.

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace nf::test {

/// The value a second connection reads from the file under `key`: what has been committed,
/// whatever the store's cache holds; -1 when the key is not in the file.
inline long long InFile(const std::filesystem::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  long long value = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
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

}  // namespace nf::test
