// The deep check of an index directory (`vnsearch check --deep`): after
// the structural check has passed, it confirms what each file claims
// against the data it is derived from:
// - every suffix index's Chinese generator is the one its file name serves
//   (pinyin for the pinyin index, telephone digits for the telephone
//   index, ...;
//   the Latin-alphabet generators may be configured for any file);
// - every section of a suffix index holds exactly the marked positions of
//   the names of its area (those of the root section in the area's ranges);
// - the character postings, when present, are the root section's entries
//   of the Chinese-character index grouped by the unit each begins with;
// - every name text file, when present, holds each name's text as the
//   suffix index's generator gives it (cut at 256 units), and no text for
//   exactly the names the generator gives none;
// - every pad cell holds, for the names of its area and category, the
//   name counts and next characters of every keyword it lists, and lists
//   every keyword it must (docs/formats/pad_file.md: up to its depth,
//   and past it, with a deep block, those frequent in the cell's names or
//   in its area's section), with the texts regenerated from the map data
//   by the paired suffix index's generator;
// - every area record's feature in "Ada_POI" carries that area's code and
//   is the only name of its own level in its ranges;
// - the map data names one type name of group "0" per category of the
//   feature index.
// Its time grows with the names times their marked positions times the
// pad depth; the quick check does none of this.
#ifndef VN_INDEXER_CHECK_DEEP_CHECK_H_
#define VN_INDEXER_CHECK_DEEP_CHECK_H_

#include <functional>
#include <string>

#include "indexer/check/check_files.h"

namespace Indexer {

// Answers the first fault (Fault(), indexer/check/check_util.h).
VnBase::Status DeepCheckIndexDirectory(const std::string& dir, const CheckedAreas& areas,
                                       const std::function<void(const std::string&)>& passed);

}  // namespace Indexer

#endif  // VN_INDEXER_CHECK_DEEP_CHECK_H_
