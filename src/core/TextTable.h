#pragma once
// The game's text resources are tables: a row a line, fields cut at tabs. These two helpers read
// them the same way everywhere.

#include <string_view>
#include <vector>

namespace nf {

/// `s` without the white space at either end.
inline std::string_view Trimmed(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const size_t first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

/// The fields of a row, cut at every tab, so that two tabs in a row give an empty field.
inline std::vector<std::string_view> TabFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t begin = 0;;) {
    const size_t tab = line.find('\t', begin);
    fields.push_back(line.substr(begin, tab == std::string_view::npos ? tab : tab - begin));
    if (tab == std::string_view::npos) return fields;
    begin = tab + 1;
  }
}

/// Calls `row(text, number)` for each row of `table` after its header line, with the row's line
/// number counted from 1 (the first row is line 2). Rows end at line feeds only.
template <typename Row>
void ForEachRow(std::string_view table, Row&& row) {
  size_t begin = table.find('\n');
  for (int line = 2; begin != std::string_view::npos; ++line) {
    ++begin;
    const size_t end = table.find('\n', begin);
    row(table.substr(begin, end == std::string_view::npos ? end : end - begin), line);
    begin = end;
  }
}

}  // namespace nf
