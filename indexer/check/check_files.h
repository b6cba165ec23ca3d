// The per-file checks of indexer/check/index_check.h; each answers its
// first fault (Fault(), indexer/check/check_util.h) and what it found.
#ifndef VN_INDEXER_CHECK_CHECK_FILES_H_
#define VN_INDEXER_CHECK_CHECK_FILES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "indexer/check/check_util.h"

namespace Indexer {

struct CheckedAreas {
  std::vector<int32_t> parent;        // record index, -1 for the root
  std::vector<uint32_t> descendants;  // subtree size, itself excluded
};

struct CheckedFeatures {
  uint32_t count = 0;    // name ids
  uint32_t columns = 0;  // categories
};

// Also looks every record's code up in the file's code directory.
VnBase::Status CheckAreaFile(const CheckedFile& f, const std::string& dir, CheckedAreas& areas);
// Opens the map data with the map file library and checks all of it
// (QdxCheckMapData); answers its feature count and data stamp.
VnBase::Status CheckMapFile(const std::string& dir, const std::string& name, uint32_t& features,
                            uint32_t& stamp);
VnBase::Status CheckFeatureIndex(const CheckedFile& f, const CheckedAreas& areas,
                                 uint32_t mapFeatures, uint32_t stamp, CheckedFeatures& features);
VnBase::Status CheckRankFile(const CheckedFile& f, uint32_t features);
// A suffix index over the names of `fidName` and `qdxName` in `dir`.
VnBase::Status CheckSuffixIndex(const CheckedFile& f, const std::string& dir,
                                const std::string& qdxName, const std::string& fidName,
                                const CheckedAreas& areas, uint32_t features);
VnBase::Status CheckPad(const CheckedFile& f, const CheckedAreas& areas, uint32_t categories);
// The character postings of the suffix index `index` (already checked),
// over `features` name ids: header, the index's size and stamp, the
// character table and its runs, which cover the postings once, each
// ascending.
VnBase::Status CheckCharPostings(const CheckedFile& f, const CheckedFile& index, uint32_t features);
// The term followers of the suffix index `index` (already checked), over
// `features` name ids: header, the index's size and stamp, the span table
// (0 to the name count, ascending), the keywords (ascending, 1 to the
// header's length, Chinese characters) and their records, one after another to the
// end of the file, each its span entries and followers, matched by at
// least the threshold's names.
VnBase::Status CheckTermNext(const CheckedFile& f, const CheckedFile& index, uint32_t features);
// The area term followers file (sfx/area_term_next_format.h): its header,
// area table (`areas`: the area data's records) and every area's part as
// CheckTermNext checks a file.
VnBase::Status CheckAreaTermNext(const CheckedFile& f, const CheckedFile& index, uint32_t features,
                                 uint32_t areas);
// The name texts of the suffix index `index` (already checked), over the
// `features` name ids of the feature index `fidName`: header, the index's
// size and stamp, the offset table's place, the file's size, and every
// entry (starts never decreasing, the last one the texts' size, lengths a
// whole number of units up to 256, no bytes for a name without text).
VnBase::Status CheckNameTexts(const CheckedFile& f, const CheckedFile& index, uint32_t features,
                              const std::string& fidName);
// The size and stamp `f` records at `sizeAt` and `stampAt` are those of the
// suffix index `index` as it is: its size, and the stamp of its header and
// section table (sfx/char_postings.h).
VnBase::Status CheckBuiltFor(const CheckedFile& f, uint64_t sizeAt, uint64_t stampAt,
                             const CheckedFile& index);

// The page minima file beside the suffix index `index` ("X_min.idx"
// beside "X_sfx.idx").
std::string PageMinimaName(const std::string& index);
// The page minima of the suffix index `index` (already checked) in `dir`:
// header (magic, version, the index's size and stamp, the rank file it
// names present with the size and content stamp it records, fanout 32,
// the index's section count, the table right after the header), every
// section's entry count the index's, its level count the one the format
// gives, its levels inside the file after the table, each key above the
// smallest of the keys below it.
VnBase::Status CheckPageMinima(const CheckedFile& f, const CheckedFile& index,
                               const std::string& dir);
// Deep: every key of level 1 (the quick check found the levels above
// them right) the smallest key of its entries of `index`, with the ranks
// of the rank file the header names.
VnBase::Status CheckPageMinimaAgainstEntries(const CheckedFile& f, const CheckedFile& index,
                                             const std::string& dir);

// The range keys file beside the suffix index `index` ("X_rng.idx"
// beside "X_sfx.idx").
std::string RangeKeysName(const std::string& index);
// The range keys of the suffix index `index` (already checked): header
// (magic, version, the index's size and stamp, its section count, the
// table right after the header, reserved bytes zero), each record's
// directory inside the file after the table and the one before, for a
// record with a section, every node of it inside its window, every key a
// whole number of units (1 to 126) and its value 8 bytes: a non-empty
// range inside the section's entries.
VnBase::Status CheckRangeKeys(const CheckedFile& f, const CheckedFile& index);
class TextSource;
// Deep: every key's range exactly the entries that begin with it, by the
// texts of its two ends and the entries beside them.
VnBase::Status CheckRangeKeysAgainstTexts(const CheckedFile& f, const CheckedFile& index,
                                          TextSource& texts);

}  // namespace Indexer

#endif  // VN_INDEXER_CHECK_CHECK_FILES_H_
