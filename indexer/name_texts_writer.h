// Writes the name text file of a suffix index (FileFormat::kNameTexts,
// docs/formats/name_texts.md, sfx/name_texts_format.h, read by
// sfx/name_texts.h):
//
//   0    header (48 bytes): magic "VNNT", version, the suffix index's size
//        and stamp, nameCount, unitBytes, offsetTableOffset, textsOffset,
//        textsSize, zero
//   48   offset table: nameCount + 1 starts of 4 bytes (bit 31: no text)
//   ...  texts: every name's text in name order, 1 or 2 bytes a unit
//
// Every name id below nameCount gets its text, indexed or not, generated
// as the search regenerates it (without suffix-start marks) and cut at
// kKeywordCapacity units; a name the generator answers "no keyword" for
// gets an empty text and the flag.
//
// Memory: the file's bytes. Plain functions of their arguments; the data
// source is used from the calling thread only.
#ifndef VN_INDEXER_NAME_TEXTS_WRITER_H_
#define VN_INDEXER_NAME_TEXTS_WRITER_H_

#include <cstdint>
#include <string>

#include "indexer/suffix_index_writer.h"
#include "indexer/write_result.h"
#include "mapdata/attribute_source.h"

namespace Indexer {

struct NameTextsInput {
  // The suffix index the texts serve, as it is on disk
  // (Query::Internal::SuffixIndexStamp).
  uint64_t suffixIndexSize = 0;
  uint64_t suffixIndexStamp = 0;
  // Name ids 0 .. nameCount - 1 (at most 2^24).
  uint32_t nameCount = 0;
  IndexGenerator generator;  // the suffix index's
};

struct NameTextsTotals {
  uint32_t unitBytes = 0;
  uint64_t names = 0;   // names with a text (empty ones included)
  uint64_t noText = 0;  // names the generator gives no text
  uint64_t textBytes = 0;
};

struct NameTextsResult : WriteResult {
  NameTextsTotals totals;
};

// The file's bytes into *out and its counts into result->totals; false
// (out untouched) when refused: a generator that is not registered or
// refuses its attribute names or parameter, a name count above 2^24, texts
// of kMaxTextsSize bytes or more, running out of memory.
bool EncodeNameTexts(const NameTextsInput& input, Query::Internal::AttributeSource& source,
                     std::string* out, NameTextsResult* result);

// Writes EncodeNameTexts(input) to `path`, replacing the file. Refused
// (not ok, nothing written) as EncodeNameTexts refuses; fails when the
// file cannot be written completely (a partly written file may then be
// left behind).
NameTextsResult WriteNameTexts(const std::string& path, const NameTextsInput& input,
                               Query::Internal::AttributeSource& source);

}  // namespace Indexer

#endif  // VN_INDEXER_NAME_TEXTS_WRITER_H_
