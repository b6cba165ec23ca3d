// Writes the page minima file of a suffix index (FileFormat::kPageMinima,
// docs/formats/page_minima.md, sfx/page_minima_format.h, read by
// sfx/page_minima.h):
//
//   0    header (72 bytes): magic "VNPM", version, the suffix index's size
//        and stamp, the rank file's size, stamp and name, fanout 32,
//        sectionCount, sectionTableOffset (72), columnTableOffset
//   72   section table: per section of the index its entryCount,
//        levelCount, levelsOffset and othersOffset
//   ...  column table (version 2): the column count and each column's
//        first name id
//   ...  levels: per section with entries, level 1 (the smallest entry
//        key of every 32 entries) up to the level of one key; then, in
//        version 2, the other-column key of each of those keys
//
// Version 2 is written for names of two or more columns (`columnFirsts`),
// version 1 (no column table, no other-column keys) otherwise.
//
// An entry's key is EntryKey(name id, position, rank of the name): the
// rank is ranks[id], 0 for an id past the end of `ranks` (as a reader of
// a rank file takes it) and for every id without a rank file. The rank
// file's size and stamp are those of the bytes the rank file writer makes
// of `ranks` (4 bytes a rank, in id order), so no rank file need be on
// disk yet.
//
// Streams: the entries are read a part at a time; memory is the section
// table and the levels of one section (its entries / 31 keys or so).
// Plain functions of their arguments; the entries are read from the
// calling thread only.
#ifndef VN_INDEXER_PAGE_MINIMA_WRITER_H_
#define VN_INDEXER_PAGE_MINIMA_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "indexer/write_result.h"
#include "mapdata/data_reader.h"

namespace Indexer {

// The entries of a suffix index's sections, in suffix array order.
class PageMinimaEntries {
 public:
  virtual ~PageMinimaEntries() = default;
  virtual uint32_t SectionCount() = 0;
  // 0 for a section without entries (or none of its own).
  virtual uint32_t EntryCount(uint32_t section) = 0;
  // Entries [first, first + count) of `section` into `values`, as the
  // suffix index holds them (nameId * 256 + charPos); false when they
  // cannot be read.
  virtual bool Read(uint32_t section, uint32_t first, uint32_t count, uint32_t* values) = 0;
};

// The entries of a suffix index file (sfx/suffix_index_format.h) as it is
// on disk, read through `file` (open; it must outlive this).
class SuffixIndexFileEntries : public PageMinimaEntries {
 public:
  // False when the header or section table cannot be read or a section's
  // array lies past the end of the file.
  bool Attach(Query::Utility::DataReader& file);
  uint32_t SectionCount() override { return static_cast<uint32_t>(sections_.size()); }
  uint32_t EntryCount(uint32_t section) override;
  bool Read(uint32_t section, uint32_t first, uint32_t count, uint32_t* values) override;

 private:
  struct Section {
    uint32_t offset = 0, count = 0;
  };
  Query::Utility::DataReader* file_ = nullptr;
  std::vector<Section> sections_;
};

struct PageMinimaInput {
  // The suffix index the minima serve, as it is on disk
  // (Query::Internal::SuffixIndexStamp).
  uint64_t suffixIndexSize = 0;
  uint64_t suffixIndexStamp = 0;
  // The rank file the ranks are those of: its name in the directory (at
  // most 16 bytes; empty: no rank file, and every rank 0).
  std::string rankFileName;
  // Rank of name id i (null: none): what the rank file holds, which its
  // size and stamp in the header are taken from.
  const std::vector<uint32_t>* ranks = nullptr;
  // The first name id of each column of the names (null, or one column:
  // a file without columns), ascending from 0, at most
  // PageMinimaFormat::kMaxColumns of them.
  const std::vector<uint32_t>* columnFirsts = nullptr;
};

struct PageMinimaTotals {
  uint64_t entries = 0;  // over every section
  uint64_t keys = 0;     // over every level of every section
  uint32_t sections = 0;
};

struct PageMinimaResult : WriteResult {
  PageMinimaTotals totals;
};

// Writes the file to `path`, replacing it. Refused (nothing written) when
// the rank file's name is longer than 16 bytes, a rank file name comes
// without ranks or ranks without a name, the columns are not ascending
// from 0 or too many, or the index has no sections;
// fails when an entry cannot be read (kIoError), names an id of 2^24 or
// more (kCorrupt), the file would pass kMaxFileSize (kLimitExceeded), or
// it cannot be written completely (a partly written file may then be
// left behind).
PageMinimaResult WritePageMinima(const std::string& path, const PageMinimaInput& input,
                                 PageMinimaEntries& entries);

}  // namespace Indexer

#endif  // VN_INDEXER_PAGE_MINIMA_WRITER_H_
