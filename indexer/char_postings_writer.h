// Writes the character postings file (IndexFile::kHanziCharPostings,
// docs/formats/char_postings.md, sfx/char_postings_format.h, read by
// sfx/char_postings.h) of a suffix index whose generator marks every position
// of every text:
//
//   0    header (48 bytes): magic "VNCP", version, the suffix index's size
//        and stamp, nameCount, characterCount, characterTableOffset,
//        postingsOffset, zero
//   48   character table: characterCount records {unit, zero, first,
//        count} of 12 bytes, ascending by unit
//   ...  postings: 4-byte nameId * 256 + charPos, the run of each unit in
//        table order, each ascending
//
// The texts are regenerated (with their suffix-start marks) through the
// generator the suffix index's header names, as the suffix index writer
// regenerates them (indexer/marked_suffixes.h): the names sorted and freed
// of repeats, a name whose text cannot be generated left out, a text cut
// at kKeywordCapacity units. Every position p of a text gives the posting
// nameId * 256 + p of the unit at p, so a unit's postings are exactly the
// root section's entries that begin with it.
//
// Each unit's postings are counted as the texts are generated, and the
// postings kept while they fit `memoryLimit`; past it the texts are
// generated again to put every posting in its place. Memory: that, and
// written to a file, a buffer of 4 KB per unit in use (at most 256 MB for
// every UTF-16 unit, some 20 MB for a national index's characters);
// encoded in memory, the file's bytes.
// Plain functions of their arguments; the data source is used from the
// calling thread only.
#ifndef VN_INDEXER_CHAR_POSTINGS_WRITER_H_
#define VN_INDEXER_CHAR_POSTINGS_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "indexer/suffix_index_writer.h"
#include "indexer/write_result.h"
#include "mapdata/attribute_source.h"

namespace Indexer {

struct CharPostingsInput {
  // The suffix index the postings serve, as it is on disk
  // (Query::Internal::SuffixIndexStamp).
  uint64_t suffixIndexSize = 0;
  uint64_t suffixIndexStamp = 0;
  // Name ids 0 .. nameCount - 1 (at most 2^24).
  uint32_t nameCount = 0;
  IndexGenerator generator;  // the suffix index's
  // The names of the suffix index's root section (area 0: every name of
  // the index); any order, repeats are taken once.
  std::vector<uint32_t> nameIds;
  // Bytes the postings may take in memory, 6 each (0: no limit); past it
  // the texts are generated a second time instead. The file is the same.
  uint64_t memoryLimit = 0;
};

struct CharPostingsTotals {
  uint32_t units = 0;         // records of the character table
  uint64_t postings = 0;      // texts' positions
  uint64_t names = 0;         // names whose text was generated
  uint64_t namesSkipped = 0;  // names whose text could not be generated
};

// WriteResult with the counts of the file.
struct CharPostingsResult : WriteResult {
  CharPostingsTotals totals;
};

// The file's bytes into *out and its counts into result->totals; false
// (out untouched) when refused, result->status saying why:
// - kUnsupported: a text has a position that is not marked as a suffix
//   start, so the postings would not be the suffix index's entries; the
//   index gets no postings file (not a fault of the input);
// - kInvalidArgument: a generator that is not registered or refuses its
//   attribute names or parameter, a name id of 2^24 or more or not below
//   nameCount;
// - kLimitExceeded: a name count above 2^24, a file of 4 GiB or more;
// - kOutOfMemory.
bool EncodeCharPostings(const CharPostingsInput& input, Query::Internal::AttributeSource& source,
                        std::string* out, CharPostingsResult* result);

// Writes the bytes of EncodeCharPostings(input) to `path`, replacing the
// file, without holding them. Refused (not ok, nothing written) as
// EncodeCharPostings refuses; fails when the file cannot be written
// completely (a partly written file may then be left behind).
CharPostingsResult WriteCharPostings(const std::string& path, const CharPostingsInput& input,
                                     Query::Internal::AttributeSource& source);

}  // namespace Indexer

#endif  // VN_INDEXER_CHAR_POSTINGS_WRITER_H_
