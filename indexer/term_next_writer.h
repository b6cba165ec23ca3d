// Writes the term followers file (IndexFile::kHanziTermNext,
// docs/formats/term_next.md, sfx/term_next_format.h, read by
// sfx/term_next_file.h) of the Chinese-character index's root section.
//
// Every keyword of 1 .. maxLength Chinese characters
// (TermNextFormat::IsHeldUnit) that at least
// `threshold` root names match gets a record: per span, the names that match
// it and the characters after its last term with the names they follow
// (sfx/term_followers.h), every one of them, so that the search can add the
// spans a query allows. A keyword's terms are those the search builds
// (`terms`: the root section's segments). The keywords are found by
// extending held ones a unit at a time among their own matches: a
// keyword's matches are among those of the keyword one unit shorter, so
// one that reaches the threshold extends one that does.
//
// Texts are regenerated through the generator as the character postings
// writer does (indexer/char_postings_writer.h). Memory: the texts, and a
// name id per held keyword and name matching it along one path of
// extensions.
#ifndef VN_INDEXER_TERM_NEXT_WRITER_H_
#define VN_INDEXER_TERM_NEXT_WRITER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "indexer/suffix_index_writer.h"
#include "indexer/write_result.h"
#include "mapdata/attribute_source.h"

namespace Indexer {

struct TermNextInput {
  uint64_t suffixIndexSize = 0;  // Query::Internal::SuffixIndexStamp
  uint64_t suffixIndexStamp = 0;
  uint32_t nameCount = 0;    // name ids 0 .. nameCount - 1
  IndexGenerator generator;  // the suffix index's
  // The names of the root section; any order, repeats taken once.
  std::vector<uint32_t> nameIds;
  // The bounds of the spans, ascending from 0 to nameCount (spanCount + 1).
  std::vector<uint32_t> spanBounds;
  uint32_t threshold = 16;
  uint32_t maxLength = 6;  // 1 .. 8
  // The terms the search looks for when `keyword` is typed, as
  // Query::Internal::IndexSearch::SplitSegments cuts it: greedy from the
  // start, so that a keyword one unit longer keeps all terms but the
  // last, whose segments are those of the last term and the unit.
  std::function<void(const std::u16string& keyword, std::vector<std::u16string>& terms)> terms;
};

struct TermNextTotals {
  uint32_t keywords = 0;   // records
  uint64_t followers = 0;  // follower entries of every record and span
  uint64_t names = 0;      // names whose text was generated
};

struct TermNextResult : WriteResult {
  TermNextTotals totals;
};

// The file's bytes into *out; false (out untouched) when refused, the
// status saying why: kUnsupported when a position of a text is not marked
// (the followers would not be the search's), kInvalidArgument for a bad
// generator, name id, span table, length or missing `terms`,
// kLimitExceeded for a file of 4 GiB or more, kOutOfMemory.
bool EncodeTermNext(const TermNextInput& input, Query::Internal::AttributeSource& source,
                    std::string* out, TermNextResult* result);

// Writes EncodeTermNext(input) to `path`, replacing the file.
TermNextResult WriteTermNext(const std::string& path, const TermNextInput& input,
                             Query::Internal::AttributeSource& source);

}  // namespace Indexer

#endif  // VN_INDEXER_TERM_NEXT_WRITER_H_
