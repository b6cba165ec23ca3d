// Pinyin and English names the builder derives for source records that
// lack them (docs/source-format.md, "Derived pinyin and English names"):
// a field the source gives always wins, even an empty one. Pinyin comes
// from the Han readings of a name (indexer/builder/name_romaniser.h), or
// from the Latin words of one without Han characters
// (indexer/builder/latin_initials.h); English names only from Han ones.
//
//   points of interest, roads: "pnm" from the name; "ENM" (English)
//   crossroads: "pxrd" from "xrd"; "ENM" from the name, "exrd" from "xrd"
//     (English)
//   areas: `pinyin` from the name; `english` (English)
//
// English names only when asked ("deriveEnglish" of the build
// configuration). A derived text that would make the record too long (more
// than kMaxPlannedText bytes in the code page) or one attribute too many is not added, so
// that derivation never leaves a record out.
#ifndef VN_INDEXER_BUILDER_SOURCE_DERIVATION_H_
#define VN_INDEXER_BUILDER_SOURCE_DERIVATION_H_

#include <cstdint>

#include "indexer/builder/source_model.h"

namespace Indexer {

struct DerivationSettings {
  bool pinyin = false;      // pinyin of names, areas' pinyin
  bool english = false;     // English names
  uint32_t codePage = 936;  // of the map data: what a derived text must fit
};

struct DerivationCounts {
  uint64_t pinyin = 0;   // pinyin texts added (features and areas)
  uint64_t english = 0;  // English texts added

  void Add(const DerivationCounts& other) {
    pinyin += other.pinyin;
    english += other.english;
  }
};

void DeriveMissingTexts(SourceArea& area, const DerivationSettings& settings,
                        DerivationCounts& counts);
void DeriveMissingTexts(SourceFeature& feature, const DerivationSettings& settings,
                        DerivationCounts& counts);

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_SOURCE_DERIVATION_H_
