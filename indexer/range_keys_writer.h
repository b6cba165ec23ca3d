// Writes the range keys file of a suffix index (FileFormat::kRangeKeys,
// docs/formats/range_keys.md, sfx/range_keys_format.h, read by
// sfx/range_keys.h): per section a key directory whose keys are the
// children of every prefix the pad holds whatever its count (up to `depth`
// units) or by its count (more than `threshold` entries in the section),
// each with its exact entry range, so that the keystroke just past a pad
// answer finds its range with one lookup. The prefixes held are keys too,
// but those the section's own directory holds (up to `keyDepth` units,
// `minKeyCount` entries or more): the search takes the longer of the two
// directories' answers.
//
// Memory: the texts of every name, once, and the keys of one section.
#ifndef VN_INDEXER_RANGE_KEYS_WRITER_H_
#define VN_INDEXER_RANGE_KEYS_WRITER_H_

#include <cstdint>
#include <string>

#include "indexer/page_minima_writer.h"
#include "indexer/suffix_index_writer.h"
#include "indexer/write_result.h"
#include "mapdata/attribute_source.h"

namespace Indexer {

struct RangeKeysInput {
  // The suffix index the keys serve, as it is on disk
  // (Query::Internal::SuffixIndexStamp).
  uint64_t suffixIndexSize = 0;
  uint64_t suffixIndexStamp = 0;
  // Name ids 0 .. nameCount - 1 (at most 2^24); the texts the index's
  // entries address.
  uint32_t nameCount = 0;
  IndexGenerator generator;  // the suffix index's
  // The prefixes whose children are held: every one of up to `depth`
  // units, and every longer one of more than `threshold` entries (0: none
  // longer), as the pad beside the index holds keywords.
  uint32_t depth = 3;
  uint32_t threshold = 256;
  // A held prefix of at most this many entries gets no keys for its
  // children (it is a key with runs itself, as one not held): where names
  // are few, the keys would outnumber the entries.
  uint32_t minParentEntries = 8;
  // The section directories' keys (up to keyDepth units with minKeyCount
  // entries or more), left out here when held (they have no runs).
  uint32_t keyDepth = 4;
  uint32_t minKeyCount = 64;
};

struct RangeKeysTotals {
  uint64_t keys = 0;  // over every section
  uint32_t sections = 0;
};

struct RangeKeysResult : WriteResult {
  RangeKeysTotals totals;
};

// The file's bytes into `out`. False, with the failure in `result`, when
// the generator is not registered or refuses its attributes, an entry
// cannot be read (kIoError) or names a name id or position its text does
// not have (kCorrupt), or the file would pass kMaxFileSize.
bool EncodeRangeKeys(const RangeKeysInput& input, Query::Internal::AttributeSource& source,
                     PageMinimaEntries& entries, std::string* out, RangeKeysResult* result);

// Writes the file to `path`, replacing it.
RangeKeysResult WriteRangeKeys(const std::string& path, const RangeKeysInput& input,
                               Query::Internal::AttributeSource& source,
                               PageMinimaEntries& entries);

}  // namespace Indexer

#endif  // VN_INDEXER_RANGE_KEYS_WRITER_H_
