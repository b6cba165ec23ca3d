// Writes a pad file (FileFormat::kPad, docs/formats/pad_file.md, read by
// kpad/keypad_search.h): for every area and category cell, the keywords
// that may be typed, each with its number of matching names and the
// characters that may follow it.
//
//   0   header: areaCount, categoryCount, alphabetSize, cellTableOffset
//   16  alphabet: alphabetSize 16-bit characters, ascending
//   16 + 2 * alphabetSize: the deep block (16 bytes), with a deep threshold
//   then cellTableOffset: areaCount * categoryCount
//       cells {offset, length} of 8 bytes, row by row
//   ... the cells' key directories, in cell order
//
// A keyword is a character string that begins at a marked position of a
// name's text (the generator's suffix starts, as the keypad's own scan of
// names uses them). Its value holds the number of names of the cell that
// contain it at a marked position (names, not occurrences; capped at 4095)
// and one flag per alphabet character that follows one of those
// occurrences. Every keyword of 0 .. maxKeywordLength characters is
// written (the root holds the empty keyword: the names with a marked
// position and the characters at those positions), unless:
// - one of its characters is outside the alphabet: the keypad then falls
//   back to names, as for any keyword the pad does not hold;
// - a character outside the alphabet follows it: it is left out, so that
//   the keypad asks the names instead of showing too few next characters;
// - fewer than minNameCount names contain it.
// A cell none of whose names has a marked position gets length 0.
//
// With a deep threshold, a longer keyword (up to 126 characters) of the
// cell is written too when it occurs more than deepThreshold times at
// marked positions of the names of the cell's range (the entries its
// range in the suffix index holds: those of the section of the area given
// by rangeArea, else of the cell itself), with the same exceptions; the
// file then has a deep block after the alphabet recording the depth and
// the threshold. So a keyword the pad lacks is either of few occurrences,
// answered from its small range, or one the exceptions leave out, or one
// of no name of the cell past a keyword the pad holds.
//
// Alphabet: at most 256 characters, gathered in a first pass over the
// cells' texts. Every character at a marked position is taken (so the
// root's first characters are always complete; more than 256 of them is
// refused), then the most frequent of the characters that keywords up to
// maxKeywordLength (126 with a deep threshold) and their followers use,
// ties by code unit. It is stored in code unit order, so next characters
// come out ascending.
//
// Memory: per cell being made, a trie of its keywords (the names' texts are
// generated one at a time and not kept, but for those with a keyword past
// maxKeywordLength while the cell is deepened, up to memoryLimit bytes of
// texts and suffixes: past it the suffixes go to two files next to the pad,
// its path + ".deep-" ..., read forward and rewritten a round at a time and
// removed when the cell is made); the cells of a wave of
// 1024 are made at once on the spare threads and written in cell order.
// The cells' names are asked for once per cell, and once more for the
// alphabet unless the cells of each name are given (then each name's text
// is generated once for the alphabet). With range areas, first a trie of
// the frequent keywords of each range area, from every category's names
// there (kept while the cells are made), each made as a cell is, within
// the same limit.
#ifndef VN_INDEXER_PAD_WRITER_H_
#define VN_INDEXER_PAD_WRITER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/parallel_tasks.h"
#include "indexer/suffix_index_writer.h"
#include "indexer/write_result.h"
#include "mapdata/attribute_source.h"

namespace Indexer {

constexpr uint32_t kDefaultPadKeywordLength = 3;
// The keypad takes keywords of at most 126 characters.
constexpr uint32_t kMaxPadKeywordLength = 126;

// Fills `ids` with the name ids of cell (area, category): the names that
// the search finds for them, that is those of the area's index sections
// within the allowed id ranges of area and category. Empty: no names.
// False aborts the writer.
using PadCellNames =
    std::function<bool(uint32_t area, uint32_t category, std::vector<uint32_t>& ids)>;

// Optional: the number of cells whose names include name `id` (0 for a
// name of no cell), for ids 0 .. nameCount - 1. It must agree with the
// cell names callback; then the alphabet is counted in one pass over the
// names instead of one over every cell, with the same result.
using PadCellsOfName = std::function<uint32_t(uint32_t id)>;

struct PadInput {
  IndexGenerator generator;  // the one of the suffix index the pad serves
  uint32_t areaCount = 0;
  uint32_t categoryCount = 0;
  PadCellNames cellNames;
  PadCellsOfName cellsOfName;                            // may be empty
  uint32_t nameCount = 0;                                // ids the cellsOfName callback answers for
  uint32_t maxKeywordLength = kDefaultPadKeywordLength;  // 0 .. 126
  uint32_t minNameCount = 1;                             // >= 1
  // Keywords past maxKeywordLength of more occurrences than this are
  // written too; 0: none (a pad as written before the deep block).
  uint32_t deepThreshold = 0;
  // Optional, with a deep threshold: the area whose names, of every
  // category, make up the ranges the search reads for the cells of `area`
  // (the area of its suffix index section). The occurrences are then
  // counted among those names, and a cell holds the keywords past the
  // limit that are frequent there and occur in the cell; without it, among
  // the cell's own names.
  std::function<uint32_t(uint32_t area)> rangeArea;
  // Bytes a cell being made may spend on the texts of its keywords past
  // maxKeywordLength while it is deepened; past them it keeps them in
  // files next to the pad instead (the same pad). 0: no limit.
  uint64_t memoryLimit = 0;
  // Spare threads the writer may borrow (null: the calling thread only);
  // the file does not depend on them. The cell names callback and the
  // data source are then called from several threads at once.
  VnBase::ThreadBudget* threads = nullptr;
};

struct PadProgress {
  uint32_t cellsDone = 0;  // of the second pass
  uint32_t cellCount = 0;
  uint32_t alphabetSize = 0;
  uint64_t keywordsWritten = 0;
  uint64_t deepKeywordsWritten = 0;  // of them, past maxKeywordLength
  uint64_t namesSkipped = 0;         // texts that could not be generated
  // Bytes of deep suffixes written to files next to the pad, past the
  // memory limit, by the range areas and the cells done.
  uint64_t deepBytesSpilled = 0;
};

// WriteResult with the counts of the whole file and its alphabet.
struct PadResult : WriteResult {
  PadProgress totals;
  std::vector<char16_t> alphabet;
};

// Called after each cell of the second pass.
using PadProgressCallback = std::function<void(const PadProgress&)>;

// Writes the pad of `input` to `path`, replacing the file. Refused, with a
// message: a generator that is not registered or refuses its attribute
// names or parameter, no cell names callback or a false from it, a cell
// table past 32 bits, more than 256 characters at marked positions, a
// keyword length or minimum count out of range, a cell directory too large
// for its format, a file of 4 GiB or more, and a file that cannot be
// written (a partial file may then remain). A name whose text cannot be
// generated is left out (namesSkipped).
PadResult WritePad(const std::string& path, const PadInput& input,
                   Query::Internal::AttributeSource& source,
                   const PadProgressCallback& progress = nullptr);

}  // namespace Indexer

#endif  // VN_INDEXER_PAD_WRITER_H_
