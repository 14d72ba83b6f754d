#pragma once
// Reading a damaged settings file without SQLite's help: the file and its write-ahead log are read
// page by page, and every b-tree page that still parses gives up the rows it holds, whatever
// happened to the pages around it. SQLite itself stops at the first page it cannot read.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nf {

/// A key and its value as a settings file holds them.
struct StoredRow {
  std::string key;
  int64_t value;
};

/// Every row of the settings table that can still be read from `file` (and the committed part of
/// its write-ahead log, whose newer pages win), each key once. Rows found by following the
/// table's tree come first; rows on pages that no longer hang from any tree (their parent page is
/// lost) follow, for keys not seen yet. Pages of other tables and free pages are never read.
std::vector<StoredRow> SalvageSettingsPages(const std::filesystem::path& file);

}  // namespace nf
