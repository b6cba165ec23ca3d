// Query::Internal::PageMinima: the page minima file beside a suffix index
// (FileFormat::kPageMinima, sfx/page_minima_format.h), read in place
// through the index block cache. Optional: it is taken only while it was
// written for the suffix index as that file is now (size and stamp) and
// for the rank file the search orders by (name, size and the stamp of its
// content); a search without it finds the same page by reading a
// keyword's whole range.
//
// Used from one thread at a time, by the suffix query that owns it.
#ifndef VN_SFX_PAGE_MINIMA_H_
#define VN_SFX_PAGE_MINIMA_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "mapdata/data_reader.h"

namespace Query {
namespace Internal {

// The minima tree of one section: keys[l] keys at level l (level 0: the
// entries), the keys of level l >= 1 at offsets[l] of their source, their
// other-column keys at others[l] (all 0 without them: a file of version 1).
struct MinimaTree {
  // Levels of one section: at most this many (32^6 keys cover every
  // entry a section of a 4 GiB file can hold).
  static constexpr uint32_t kMaxLevels = 6;
  uint32_t levels = 0;
  uint32_t keys[kMaxLevels + 1] = {};
  uint32_t offsets[kMaxLevels + 1] = {};
  uint32_t others[kMaxLevels + 1] = {};
  bool HasOthers() const { return levels > 0 && others[1] != 0; }
};

// Where the keys of a minima tree are read from.
class MinimaKeys {
 public:
  virtual ~MinimaKeys() = default;
  // Keys first .. first + count - 1 of level `level` (1 .. tree.levels).
  virtual bool ReadKeys(const MinimaTree& tree, uint32_t level, uint32_t first, uint32_t count,
                        uint64_t* out) = 0;
  // Their other-column keys (tree.HasOthers()): the smallest key below
  // each whose name is of another column than the key's own.
  virtual bool ReadOthers(const MinimaTree& tree, uint32_t level, uint32_t first, uint32_t count,
                          uint64_t* out) = 0;
};

class PageMinima : public MinimaKeys {
 public:
  static constexpr uint32_t kMaxLevels = MinimaTree::kMaxLevels;
  using Tree = MinimaTree;

  PageMinima() = default;
  PageMinima(const PageMinima&) = delete;
  PageMinima& operator=(const PageMinima&) = delete;

  // Opens `path` when it holds the minima of the suffix index open in
  // `suffixIndex` as that file is now, with `sectionCount` section
  // records. Closed, with the failure, otherwise (OpenWrittenFor's, or
  // corrupt at the field at fault: version, fanout, section count, table,
  // column table).
  VnBase::Status Open(const char* path, Utility::FileDataReader& suffixIndex,
                      uint32_t sectionCount);
  void Close();
  bool IsOpen() const { return open_; }

  // Whether the header names the rank file `name` in the directory
  // (empty: none) of `size` bytes: the test to pass before the rank
  // file's content is stamped for HoldsRanksOf.
  bool NamesRankFile(const std::string& name, uint64_t size) const;
  // Whether the keys hold the ranks of the rank file named `name` of
  // `size` bytes whose content has the stamp `stamp` (0 for none).
  bool HoldsRanksOf(const std::string& name, uint64_t size, uint64_t stamp) const;

  // The tree of section record `record`, a section of `entries` entries.
  // False when the record names another entry count, its levels are not
  // those the count gives, or they pass the end of the file.
  bool TreeOf(uint32_t record, uint32_t entries, Tree& out);

  bool ReadKeys(const Tree& tree, uint32_t level, uint32_t first, uint32_t count,
                uint64_t* out) override;
  bool ReadOthers(const Tree& tree, uint32_t level, uint32_t first, uint32_t count,
                  uint64_t* out) override;

  // The first name id of each column (version 2); empty for a file
  // without columns.
  const std::vector<uint32_t>& ColumnFirsts() const { return columnFirsts_; }

 private:
  bool Read(uint32_t at, uint32_t count, uint64_t* out);
  VnBase::Status ReadColumns(const char* path, uint32_t tableAt);

  bool open_ = false;
  uint32_t sectionCount_ = 0;
  uint32_t tableOffset_ = 0;
  uint64_t rankFileSize_ = 0;
  uint64_t rankFileStamp_ = 0;
  std::string rankFileName_;
  uint32_t version_ = 0;
  std::vector<uint32_t> columnFirsts_;
  Utility::FileDataReader file_;
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_PAGE_MINIMA_H_
