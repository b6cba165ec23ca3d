// The build configuration: the choices the builder makes that a map team
// may want to change, with documented defaults (docs/index-set.md). Read
// from an optional JSON file (`vnsearch build --config FILE`); every key
// is optional and a key given replaces its default as a whole.
#ifndef VN_INDEXER_BUILDER_BUILD_CONFIG_H_
#define VN_INDEXER_BUILDER_BUILD_CONFIG_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/status.h"
#include "indexer/suffix_index_writer.h"
#include "indexset/index_set_manifest.h"

namespace Indexer {

// Category numbers the search reserves for search kinds; no point of
// interest may use them.
constexpr uint32_t kTelephoneCategory = 0;
constexpr uint32_t kCrossroadCategory = 32;
constexpr uint32_t kRoadCategory = 33;
// Categories 0 .. kCategoryCount - 1 (the geocoder's type names).
constexpr uint32_t kCategoryCount = 37;
// Area levels 0 .. kAreaLevelCount - 1; level k is category k of the
// area index set.
constexpr uint32_t kAreaLevelCount = 3;

struct BuildConfig {
  uint32_t codePage = 936;  // of every text in the map data
  uint32_t dataStamp = 1;   // word 1 of the map data's feature IDs

  // Generator of each suffix index, as its header records it; by default
  // the manifest's.
  IndexGenerator hanzi{DefaultGenerator(Query::IndexFile::kHanziSuffixIndex), "Pxxx", ""};
  IndexGenerator pinyin{DefaultGenerator(Query::IndexFile::kPinyinSuffixIndex), "pnm", ""};
  IndexGenerator english{DefaultGenerator(Query::IndexFile::kEnglishSuffixIndex), "ENM", ""};
  IndexGenerator telephone{DefaultGenerator(Query::IndexFile::kTelephoneSuffixIndex), "TEL", ""};
  IndexGenerator areaPinyin{DefaultGenerator(Query::IndexFile::kAreaPinyinSuffixIndex), "pnm", ""};
  IndexGenerator fullPinyin{DefaultGenerator(Query::IndexFile::kFullPinyinSuffixIndex), "pnm", ""};
  IndexGenerator areaFullPinyin{DefaultGenerator(Query::IndexFile::kAreaFullPinyinSuffixIndex),
                                "pnm", ""};
  // The areas' Chinese-character and English indexes. An empty name (the
  // default) takes the generator of the names' index of the same input
  // method, so that an area is typed as a road is (a folding ZW_sfx.idx
  // folds the areas too): AreaHanziGenerator, AreaEnglishGenerator.
  IndexGenerator areaHanzi{"", "", ""};
  IndexGenerator areaEnglish{"", "", ""};

  // Point-of-interest category of a category code: the rule with the
  // longest code prefix that the code starts with. Default: "P1" .. "P9"
  // give 1 .. 9 and "P899" gives 35. Categories 0, 32 and 33 are refused.
  std::map<std::string, uint32_t> categoryRules;
  // Geocoder type name of each category; missing ones are "Category N"
  // (0 "Telephone", 32 "Crossroad", 33 "Road").
  std::map<uint32_t, std::string> categoryNames;

  std::string roadCode = "P899";       // category code of roads without one
  std::string crossroadCode = "P898";  // the same for crossroads
  // Category code of the area features of each level (in the areas' map
  // data).
  std::vector<std::string> areaCodes{"P901", "P902", "P903"};

  // Sections: the root and every area of level <= sectionLevel (-1: the
  // root only) that holds names of the index get a section of their own.
  int32_t sectionLevel = 0;
  uint32_t keyDepth = kDefaultKeyDepth;        // section directory prefixes
  uint32_t minKeyCount = kDefaultMinKeyCount;  // entries a prefix key needs
  uint32_t padDepth = 3;                       // longest keyword a pad answers, in characters
  // A longer keyword is in the pad when it has more occurrences in the
  // cell than this (its range would hold that many entries); 0: none.
  uint32_t padThreshold = 256;
  // Each suffix index gets its names' texts (FileFormat::kNameTexts), read
  // by the search instead of regenerating them from the map data.
  bool nameTexts = true;
  // Each suffix index gets the minima of its entries' page keys
  // (FileFormat::kPageMinima), which find a result page without reading a
  // keyword's whole range.
  bool pageMinima = true;
  // Each suffix index with a pad gets the ranges of the keywords just past
  // the pad's (FileFormat::kRangeKeys), which the keypad reads instead of
  // searching the section for them.
  bool rangeKeys = true;
  // The Chinese-character index gets, with its character postings, the
  // characters after the short keywords many names match
  // (FileFormat::kTermNext), which answer those keystrokes without
  // reading the matches' texts.
  bool hanziNext = true;
  // Its keywords: those of at most hanziNextLength characters (1 to 8)
  // that at least hanziNextThreshold names match.
  uint32_t hanziNextThreshold = 24;
  uint32_t hanziNextLength = 6;
  // With them, for every area below the root with a section of its own,
  // the same of the keywords that at least hanziAreaNextThreshold of the
  // area's names match (FileFormat::kAreaTermNext); 0 leaves it out.
  uint32_t hanziAreaNextThreshold = 128;

  // English names derived for records without one ("ENM", area `english`)
  // when the build derives (indexer/builder/source_derivation.h).
  bool deriveEnglish = false;

  BuildConfig();
};

// Checks the values (code page supported, rules in range, names unique
// and non-empty, levels and depths in range); kInvalidArgument with a
// message otherwise.
VnBase::Status ValidateBuildConfig(const BuildConfig& config);

// Reads a configuration file over the defaults; a failure about `path`
// for an unreadable file, bad JSON, an unknown key or a value of the wrong
// type or out of range.
// A configuration file of more than this is refused unread.
constexpr uint64_t kMaxConfigBytes = 16u << 20;

VnBase::Status LoadBuildConfig(const std::string& path, BuildConfig& config);

// The category of `code` under `config`'s rules; false when no rule
// matches.
bool CategoryOfCode(const BuildConfig& config, const std::string& code, uint32_t& category);

// The generator of the areas' Chinese-character index: `areaHanzi`, or
// when its name is empty `hanzi` in its one-name form (a generator "X-with-
// short-name[-v2]" gives "X[-v2]" on its first attribute: areas have no
// short names).
IndexGenerator AreaHanziGenerator(const BuildConfig& config);
// The generator of the areas' English index: `areaEnglish`, or when its
// name is empty `english`.
IndexGenerator AreaEnglishGenerator(const BuildConfig& config);

// The geocoder type name of category `c` (< kCategoryCount).
std::string CategoryName(const BuildConfig& config, uint32_t c);

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_BUILD_CONFIG_H_
