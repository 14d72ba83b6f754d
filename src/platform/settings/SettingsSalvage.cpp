/*
 * Recovers key and number rows from a SQLite file by reading its pages directly, without the
 * library. SalvageSettingsPages indexes the committed frames of the write-ahead log, settles the
 * page size and hands both to a Salvager, whose Read prefers a page's logged image to the one in
 * the file. Run then claims pages in a fixed order: schema, settings table, other trees, free
 * list. Pages still unclaimed after that are scanned for stray rows, so the order decides both
 * which value of a key wins and which pages count as lost.
 */
#include "platform/settings/SettingsSalvage.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace nf {

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The layout of SQLite's files, as its file-format document describes them.
constexpr char kMagic[16] = "SQLite format 3";
constexpr size_t kHeaderSize = 100;
constexpr uint32_t kWalMagic = 0x377f0682;  // the low bit says the checksums' byte order
constexpr uint32_t kWalVersion = 3007000;
constexpr size_t kWalHeaderSize = 32;
constexpr size_t kWalFrameHeaderSize = 24;
constexpr uint8_t kIndexInterior = 2, kTableInterior = 5, kIndexLeaf = 10, kTableLeaf = 13;
// Settings rows are a short key and a number; a longer payload is damage or another program's.
constexpr uint64_t kMaxPayload = 1 << 20;

// Numbers in the page and log structures are big-endian; only the log's checksums may need Le32 as
// well.
uint32_t Be16(const uint8_t* p) {
  return uint32_t(p[0]) << 8 | p[1];
}
uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// A power of two shares no bit with the number below it; 1000 & 999 leaves 992, so 1000 is
// refused.
bool ValidPageSize(uint32_t size) {
  return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// A varint of one to nine bytes; answers its length, or 0 when it runs past `end`.
size_t ReadVarint(const uint8_t* p, const uint8_t* end, uint64_t& value) {
  value = 0;
  // Each byte adds seven bits, high bits first, and its top bit says another follows: 0x81 0x00
  // gives 1, then 1 << 7 | 0 = 128, length 2. The ninth byte gives all eight of its bits, which
  // makes 64.
  for (size_t i = 0; i < 9; ++i) {
    if (p + i >= end) return 0;
    if (i == 8) {
      value = value << 8 | p[i];
      return 9;
    }
    value = value << 7 | (p[i] & 0x7f);
    if (!(p[i] & 0x80)) return i + 1;
  }
  return 0;
}

bool ReadAt(std::ifstream& in, uint64_t offset, uint8_t* out, size_t size) {
  // An earlier read past the end leaves the stream failed, and seekg would then fail too. A short
  // read answers false, which is also how ReadWal finds the end of the log.
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  if (!in) return false;
  in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
  return in.gcount() == static_cast<std::streamsize>(size);
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The committed frames of a write-ahead log: where the newest image of each page sits.
struct WalIndex {
  // Stays 0 unless the log's header checks out; dbPages likewise stays 0 until a commit is found.
  uint32_t pageSize = 0;
  uint32_t dbPages = 0;  // the database's size in pages after the last commit
  // The highest page with a committed image; it can lie past the end of the database file while
  // the page exists only in the log.
  uint32_t lastPage = 0;
  // Page number to the byte offset of its image in the log, past the frame header.
  std::unordered_map<uint32_t, uint64_t> frames;
};

// The sums carry over from call to call and wrap at 32 bits, so blocks must be fed in log order.
// Data is taken in pairs of words; callers pass multiples of eight bytes.
void WalChecksum(bool bigEndian, const uint8_t* data, size_t size, uint32_t& s0, uint32_t& s1) {
  for (size_t i = 0; i + 8 <= size; i += 8) {
    s0 += (bigEndian ? Be32(data + i) : Le32(data + i)) + s1;
    s1 += (bigEndian ? Be32(data + i + 4) : Le32(data + i + 4)) + s0;
  }
}

// Reads frames up to the first one that is torn or left from an older generation of the log (its
// salt or running checksum does not follow); frames after the last commit were never acknowledged.
WalIndex ReadWal(std::ifstream& in) {
  WalIndex wal;
  uint8_t header[kWalHeaderSize];
  if (!ReadAt(in, 0, header, sizeof header)) return wal;
  const uint32_t magic = Be32(header);
  const uint32_t pageSize = Be32(header + 8);
  if ((magic & ~1u) != kWalMagic || Be32(header + 4) != kWalVersion || !ValidPageSize(pageSize))
    return wal;
  const bool bigEndian = magic & 1;
  uint32_t s0 = 0, s1 = 0;
  // The header's own checksum is also the starting value for the first frame's, so s0 and s1 are
  // not reset afterwards.
  WalChecksum(bigEndian, header, 24, s0, s1);
  if (s0 != Be32(header + 24) || s1 != Be32(header + 28)) return wal;
  wal.pageSize = pageSize;
  // Images wait here until a commit frame arrives. If the log ends first they are dropped, and the
  // pages keep their earlier images.
  std::vector<std::pair<uint32_t, uint64_t>> pending;
  Bytes frame(kWalFrameHeaderSize + pageSize);
  for (uint64_t at = kWalHeaderSize; ReadAt(in, at, frame.data(), frame.size());
       at += frame.size()) {
    const uint8_t* head = frame.data();
    if (Be32(head + 8) != Be32(header + 16) || Be32(head + 12) != Be32(header + 20)) break;
    // A frame's checksum covers the first eight bytes of its header and the page image, but not
    // the salts, which are compared on their own above.
    WalChecksum(bigEndian, head, 8, s0, s1);
    WalChecksum(bigEndian, head + kWalFrameHeaderSize, pageSize, s0, s1);
    const uint32_t page = Be32(head);
    if (s0 != Be32(head + 16) || s1 != Be32(head + 20) || page == 0) break;
    pending.emplace_back(page, at + kWalFrameHeaderSize);
    // Only the last frame of a transaction has a nonzero page count. With frames for pages 3 and 5
    // and the count on 5, both become visible together; a later image of a page replaces the
    // earlier one.
    if (const uint32_t commitPages = Be32(head + 4); commitPages != 0) {
      for (const auto& [number, image] : pending) {
        wal.frames[number] = image;
        wal.lastPage = std::max(wal.lastPage, number);
      }
      pending.clear();
      wal.dbPages = commitPages;
    }
  }
  return wal;
}

struct Field {
  enum Kind { Null, Int, Real, Text, Blob } kind = Null;
  int64_t number = 0;
  std::string text;
};
using Record = std::vector<Field>;

// A record is a header (its own length, then one type per column) followed by the values. The
// bytes 03 11 01 61 62 07 have a header of three bytes; type 17 is text of (17 - 12) / 2 = 2
// bytes, "ab", and type 1 is a one-byte integer, 7.
bool DecodeRecord(const Bytes& payload, Record& record) {
  record.clear();
  const uint8_t* p = payload.data();
  uint64_t headerSize = 0;
  const size_t n = ReadVarint(p, p + payload.size(), headerSize);
  if (n == 0 || headerSize < n || headerSize > payload.size()) return false;
  size_t at = n;
  // Never exceeds the payload's size, so the subtraction in the size check below cannot wrap.
  uint64_t body = headerSize;
  while (at < headerSize) {
    uint64_t type = 0;
    const size_t k = ReadVarint(p + at, p + headerSize, type);
    if (k == 0) return false;
    at += k;
    Field field;
    uint64_t size = 0;
    if (type >= 1 && type <= 6) {
      field.kind = Field::Int;
      // Types 1 to 4 are that many bytes long, 5 means six bytes and 6 means eight.
      size = type <= 4 ? type : type == 5 ? 6 : 8;
    } else if (type == 7) {
      field.kind = Field::Real;
      size = 8;
    } else if (type == 8 || type == 9) {
      field.kind = Field::Int;
      // Types 8 and 9 are the constants 0 and 1 and take no bytes in the body.
      field.number = type == 9;
    } else if (type >= 12) {
      field.kind = type & 1 ? Field::Text : Field::Blob;
      size = (type - 12) / 2;
    } else if (type != 0) {
      return false;
    }
    if (size > payload.size() - body) return false;
    if (field.kind == Field::Int && size > 0) {
      uint64_t v = 0;
      for (uint64_t i = 0; i < size; ++i)
        v = v << 8 | p[body + i];
      // Extends the sign of a short integer: the single byte 0xFE becomes -2. Eight bytes are left
      // out because they need no extension and a shift by 64 is undefined.
      if (size < 8 && (p[body] & 0x80)) v |= ~uint64_t(0) << (8 * size);
      field.number = static_cast<int64_t>(v);
    } else if (field.kind == Field::Text) {
      field.text.assign(reinterpret_cast<const char*>(p + body), static_cast<size_t>(size));
    }
    body += size;
    record.push_back(std::move(field));
  }
  return true;
}

struct PageView {
  uint8_t type = 0;
  size_t cellsAt = 0;  // the cell pointer array
  uint32_t cells = 0;
  uint32_t rightChild = 0;
  bool interior() const { return type == kIndexInterior || type == kTableInterior; }
  bool index() const { return type == kIndexInterior || type == kIndexLeaf; }
};

bool ParsePage(const Bytes& page, uint32_t number, uint32_t usable, PageView& view) {
  // Page 1 starts with the database header, so its tree header comes after it; cell offsets still
  // count from the start of the page.
  const size_t at = number == 1 ? kHeaderSize : 0;
  if (at + 12 > usable) return false;
  view.type = page[at];
  if (view.type != kIndexInterior && view.type != kTableInterior && view.type != kIndexLeaf &&
      view.type != kTableLeaf)
    return false;
  // An interior page's header has four more bytes for its rightmost child.
  view.cellsAt = at + (view.interior() ? 12 : 8);
  view.cells = Be16(&page[at + 3]);
  if (view.cellsAt + 2 * size_t(view.cells) > usable) return false;
  view.rightChild = view.interior() ? Be32(&page[at + 8]) : 0;
  return true;
}

// The database as its newest committed pages say: the file, overlaid with the log's frames.
class Salvager {
 public:
  // Keeps references to both streams and the log index, so they must outlive the salvager.
  Salvager(std::ifstream& db, uint64_t dbBytes, std::ifstream& walFile, const WalIndex& wal,
           uint32_t pageSize)
      : db_(db), dbBytes_(dbBytes), walFile_(walFile), wal_(wal), pageSize_(pageSize) {}

  std::vector<StoredRow> Run();

 private:
  enum Owner : uint8_t { kNobody, kSettings, kOther, kFree };
  using RecordFn = std::function<void(const Record&)>;

  bool Read(uint32_t number, Bytes& page);
  bool ReadPayload(const Bytes& page, size_t at, uint64_t size, bool tableLeaf, Bytes& out);
  void VisitCells(const Bytes& page, const PageView& view, std::vector<uint32_t>* children,
                  const RecordFn& record);
  bool Walk(uint32_t root, Owner owner, const RecordFn& record);
  void MarkFreePages(uint32_t trunk);

  std::ifstream& db_;
  uint64_t dbBytes_;
  std::ifstream& walFile_;
  const WalIndex& wal_;
  uint32_t pageSize_;
  // The page size less the bytes reserved at each page's end.
  uint32_t usable_ = 0;
  uint32_t pages_ = 0;
  // Indexed by page number, with entry 0 unused. Only kNobody pages can be claimed, so the first
  // claim stands.
  std::vector<uint8_t> owner_;
};

bool Salvager::Read(uint32_t number, Bytes& page) {
  // Pages count from 1: with 4096-byte pages, page 3 starts at byte 8192.
  if (number == 0 || number > pages_) return false;
  page.resize(pageSize_);
  if (auto it = wal_.frames.find(number); it != wal_.frames.end())
    return ReadAt(walFile_, it->second, page.data(), pageSize_);
  return ReadAt(db_, uint64_t(number - 1) * pageSize_, page.data(), pageSize_);
}

// A cell's payload: the part on the page, then the chain of overflow pages.
bool Salvager::ReadPayload(const Bytes& page, size_t at, uint64_t size, bool tableLeaf,
                           Bytes& out) {
  const uint64_t u = usable_;
  // How much stays on the page follows SQLite's rule. With 4096 usable bytes a table leaf holds up
  // to 4061, and minLocal is 489. A payload of 5000 gives k = 489 + 4511 % 4092 = 908, leaving
  // exactly one full overflow page; one of 4500 gives k = 4500, too much, so 489 stay.
  const uint64_t maxLocal = tableLeaf ? u - 35 : (u - 12) * 64 / 255 - 23;
  const uint64_t minLocal = (u - 12) * 32 / 255 - 23;
  uint64_t local = size;
  if (size > maxLocal) {
    const uint64_t k = minLocal + (size - minLocal) % (u - 4);
    local = k <= maxLocal ? k : minLocal;
  }
  if (at + local > usable_ || (local < size && at + local + 4 > usable_)) return false;
  out.assign(page.begin() + static_cast<std::ptrdiff_t>(at),
             page.begin() + static_cast<std::ptrdiff_t>(at + local));
  if (local == size) return true;
  uint32_t next = Be32(&page[at + local]);
  Bytes overflow;
  // Every turn adds bytes, so even a chain that loops back on itself ends once the size, capped by
  // kMaxPayload, is reached.
  while (out.size() < size) {
    if (!Read(next, overflow)) return false;
    const size_t take = static_cast<size_t>(std::min<uint64_t>(size - out.size(), u - 4));
    out.insert(out.end(), overflow.begin() + 4,
               overflow.begin() + 4 + static_cast<std::ptrdiff_t>(take));
    next = Be32(overflow.data());
  }
  return true;
}

// Hands each record of the page to `record` and collects its child pages; a cell that does not
// parse is skipped, not the page.
void Salvager::VisitCells(const Bytes& page, const PageView& view, std::vector<uint32_t>* children,
                          const RecordFn& record) {
  const uint8_t* end = page.data() + usable_;
  const size_t firstCell = view.cellsAt + 2 * size_t(view.cells);
  Bytes payload;
  Record fields;
  for (uint32_t i = 0; i < view.cells; ++i) {
    const size_t at = Be16(&page[view.cellsAt + 2 * size_t(i)]);
    // A cell cannot overlap the pointer array or start past the usable part.
    if (at < firstCell || at >= usable_) continue;
    const uint8_t* p = page.data() + at;
    if (view.interior()) {
      if (p + 4 > end) continue;
      if (children) children->push_back(Be32(p));
      p += 4;
    }
    // Interior table cells hold only a child and a row number, while interior index cells carry
    // records of their own and are read on.
    if (view.type == kTableInterior) continue;
    uint64_t size = 0, rowid = 0;
    size_t n = ReadVarint(p, end, size);
    if (n == 0) continue;
    p += n;
    // The row number is read only to step over it.
    if (view.type == kTableLeaf) {
      if ((n = ReadVarint(p, end, rowid)) == 0) continue;
      p += n;
    }
    if (size > kMaxPayload || !ReadPayload(page, static_cast<size_t>(p - page.data()), size,
                                           view.type == kTableLeaf, payload))
      continue;
    if (DecodeRecord(payload, fields)) record(fields);
  }
  // The rightmost child stands in the page header, not in a cell.
  if (children && view.interior()) children->push_back(view.rightChild);
}

// Follows a tree from its root, marking its pages as `owner`'s; false when some page of it is
// lost (unreadable, of the wrong kind, or claimed already).
bool Salvager::Walk(uint32_t root, Owner owner, const RecordFn& record) {
  bool complete = true;
  bool indexTree = false;
  std::vector<uint32_t> todo{root};
  Bytes page;
  PageView view;
  while (!todo.empty()) {
    const uint32_t number = todo.back();
    todo.pop_back();
    // The range check must come before owner_ is indexed. Refusing claimed pages also ends the
    // walk when damaged pointers form a loop.
    if (number == 0 || number > pages_ || owner_[number] != kNobody || !Read(number, page) ||
        !ParsePage(page, number, usable_, view)) {
      complete = false;
      continue;
    }
    if (number == root) indexTree = view.index();
    // A table tree has no index pages, nor the reverse. A page of the other kind stays unclaimed,
    // so the final scan in Run can still read it.
    if (view.index() != indexTree) {
      complete = false;
      continue;
    }
    owner_[number] = owner;
    VisitCells(page, view, &todo, record);
  }
  return complete;
}

// A trunk page holds the next trunk, a leaf count and the leaf numbers. The count is capped at
// what fits, (4096 - 8) / 4 = 1022 for a full 4096-byte page. Claiming these pages keeps the final
// scan from bringing deleted rows back.
void Salvager::MarkFreePages(uint32_t trunk) {
  Bytes page;
  while (trunk != 0 && trunk <= pages_ && owner_[trunk] == kNobody && Read(trunk, page)) {
    owner_[trunk] = kFree;
    const uint32_t leaves = std::min(Be32(&page[4]), (usable_ - 8) / 4);
    for (uint32_t i = 0; i < leaves; ++i)
      if (const uint32_t leaf = Be32(&page[8 + 4 * size_t(i)]);
          leaf != 0 && leaf <= pages_ && owner_[leaf] == kNobody)
        owner_[leaf] = kFree;
    trunk = Be32(page.data());
  }
}

std::vector<StoredRow> Salvager::Run() {
  // The log may hold pages the file has not grown to yet. This first bound must be set before Read
  // can fetch page 1; it is only lowered afterwards.
  const uint64_t filePages = std::max<uint64_t>(dbBytes_ / pageSize_, wal_.lastPage);
  pages_ =
      static_cast<uint32_t>(std::min<uint64_t>(filePages, std::numeric_limits<uint32_t>::max()));
  usable_ = pageSize_;
  Bytes first;
  const bool headerOk = Read(1, first) && std::memcmp(first.data(), kMagic, sizeof kMagic) == 0;
  uint32_t freeTrunk = 0;
  if (headerOk) {
    // Byte 20 is the reserved space per page. SQLite allows no fewer than 480 usable bytes, so a
    // smaller result is taken as damage and the full page is used.
    if (pageSize_ - first[20] >= 480) usable_ = pageSize_ - first[20];
    // The game writes UTF-8; a file in another text encoding is not one of its settings files.
    if (const uint32_t encoding = Be32(&first[56]); encoding == 2 || encoding == 3) return {};
    // The header's page count counts only while the header says it is current.
    const uint32_t headerPages = Be32(&first[28]);
    if (headerPages != 0 && Be32(&first[24]) == Be32(&first[92]) && wal_.dbPages == 0)
      pages_ = std::min(pages_, headerPages);
    freeTrunk = Be32(&first[32]);
  }
  // After a commit in the log, its page count is the newest and replaces the header's.
  if (wal_.dbPages != 0) pages_ = std::min(pages_, wal_.dbPages);
  owner_.assign(size_t(pages_) + 1, kNobody);

  uint32_t settingsRoot = 0;
  std::vector<uint32_t> otherRoots;
  // Page 1 is the root of the schema table, whose columns 0, 1 and 3 are type, name and root page.
  // Views and triggers have no root page and are passed over. With the header lost, no tree is
  // walked and everything is left to the final scan.
  const bool schemaComplete =
      headerOk && Walk(1, kOther, [&](const Record& r) {
        if (r.size() < 5 || r[0].kind != Field::Text || r[1].kind != Field::Text ||
            r[3].kind != Field::Int || r[3].number <= 0 ||
            r[3].number > std::numeric_limits<uint32_t>::max())
          return;
        const auto root = static_cast<uint32_t>(r[3].number);
        if (r[0].text == "table" && Lower(r[1].text) == "settings")
          settingsRoot = root;
        else
          otherRoots.push_back(root);
      });
  // A schema read in full without a settings table means there is nothing to recover. If part of
  // it was lost, the table may have been listed there, so the search goes on.
  if (schemaComplete && settingsRoot == 0) return {};

  std::vector<StoredRow> rows;
  std::unordered_set<std::string> seen;
  // The first value seen for a key wins. The settings tree is walked before the stray pages, so
  // its values beat older copies left there.
  const RecordFn keep = [&](const Record& r) {
    if (r.size() == 2 && r[0].kind == Field::Text && r[1].kind == Field::Int &&
        seen.insert(r[0].text).second)
      rows.push_back({r[0].text, r[1].number});
  };
  const RecordFn ignore = [](const Record&) {};
  if (settingsRoot != 0) Walk(settingsRoot, kSettings, keep);
  // These records are ignored, but their pages must be claimed: an index entry of a text and a row
  // number has the same shape as a setting and would pass `keep` in the scan below.
  for (const uint32_t root : otherRoots)
    Walk(root, kOther, ignore);
  MarkFreePages(freeTrunk);
  // What is left hangs from no tree any more: its parent page is lost.
  Bytes page;
  PageView view;
  // Children are not followed, since each unclaimed page gets its own turn. Interior table pages
  // are left out because they hold no records.
  for (uint32_t number = 1; number <= pages_; ++number)
    if (owner_[number] == kNobody && Read(number, page) && ParsePage(page, number, usable_, view) &&
        view.type != kTableInterior)
      VisitCells(page, view, nullptr, keep);
  return rows;
}

}  // namespace

std::vector<StoredRow> SalvageSettingsPages(const fs::path& file) {
  std::ifstream db(file, std::ios::binary);
  if (!db) return {};
  std::error_code ec;
  const uint64_t dbBytes = fs::file_size(file, ec);
  if (ec) return {};
  // SQLite keeps the log beside the database under this suffix; without one, the file is read
  // alone.
  std::ifstream walFile(file.string() + "-wal", std::ios::binary);
  WalIndex wal = walFile ? ReadWal(walFile) : WalIndex{};
  uint8_t header[kHeaderSize];
  uint32_t pageSize = 0;
  if (ReadAt(db, 0, header, sizeof header) && std::memcmp(header, kMagic, sizeof kMagic) == 0) {
    const uint32_t raw = Be16(header + 16);
    // The field has two bytes and cannot hold 65536, which is stored as 1.
    pageSize = raw == 1 ? 65536 : raw;
    if (!ValidPageSize(pageSize)) pageSize = 0;
  }
  // The log's header repeats the page size, so it can stand in for a damaged database header.
  if (pageSize == 0) pageSize = wal.pageSize;
  // Images of another size cannot be laid over this file's pages, so such a log is ignored as a
  // whole.
  if (wal.pageSize != pageSize) wal = WalIndex{};
  if (pageSize != 0) return Salvager(db, dbBytes, walFile, wal, pageSize).Run();
  // The header that gives the page size is lost: try every size and keep the one that reads most.
  std::vector<StoredRow> best;
  // No log is in play here, as a valid one would have given the size. On a tie the smaller size is
  // kept, and if none yields a row the result is empty.
  for (uint32_t size = 512; size <= 65536; size *= 2) {
    std::vector<StoredRow> rows = Salvager(db, dbBytes, walFile, wal, size).Run();
    if (rows.size() > best.size()) best = std::move(rows);
  }
  return best;
}

}  // namespace nf
