#include "indexer/check/index_check.h"

#include "indexer/check/check_files.h"
#include "indexer/check/deep_check.h"
#include "indexset/index_set_manifest.h"
#include "sfx/name_texts.h"

namespace Indexer {

using Query::FileName;
using Query::IndexFile;

const char kQuickCheckLeavesOut[] =
    "structure only: pad cells, suffix index sections, name texts, area features and type names "
    "are not confirmed against the map data's texts (run the check with --deep for that)";

CheckResult CheckIndexDirectory(const std::string& dir,
                                const std::function<void(const std::string&)>& progress,
                                bool deep) {
  CheckResult result;
  auto passed = [&](const std::string& name) {
    if (progress) progress(name + ": ok");
  };
  try {
    CheckedAreas areas = CheckAreaFile(LoadCheckedFile(dir, FileName(IndexFile::kAreaData)), dir);
    passed(FileName(IndexFile::kAreaData));
    CheckedFeatures poi, ada;
    for (int set = 0; set < 2; ++set) {
      const std::string map = FileName(set == 0 ? IndexFile::kPoiMapData : IndexFile::kAreaMapData);
      const std::string featureIndex =
          FileName(set == 0 ? IndexFile::kPoiFeatureIndex : IndexFile::kAreaFeatureIndex);
      uint32_t mapFeatures = 0, stamp = 0;
      CheckMapFile(dir, map, mapFeatures, stamp);
      passed(map);
      (set == 0 ? poi : ada) =
          CheckFeatureIndex(LoadCheckedFile(dir, featureIndex), areas, mapFeatures, stamp);
      passed(featureIndex);
    }
    for (IndexFile rank : {IndexFile::kNameRank, IndexFile::kEnglishNameRank,
                           IndexFile::kCrossroadRank, IndexFile::kEnglishCrossroadRank}) {
      const char* name = FileName(rank);
      // One rank per name: a larger file is refused before it is read.
      CheckRankFile(LoadCheckedFile(dir, name, uint64_t{poi.count} * 4), poi.count);
      passed(name);
    }
    const bool later = HasLaterFiles(dir);
    for (const SearchFileSet& s : kSearchFileSets) {
      if (s.later && !later) continue;  // built before these files existed
      const CheckedFile index = LoadCheckedFile(dir, s.index);
      const uint32_t features = s.areaSet ? ada.count : poi.count;
      const char* fid =
          FileName(s.areaSet ? IndexFile::kAreaFeatureIndex : IndexFile::kPoiFeatureIndex);
      CheckSuffixIndex(index, dir,
                       FileName(s.areaSet ? IndexFile::kAreaMapData : IndexFile::kPoiMapData), fid,
                       areas, features);
      passed(s.index);
      const std::string texts = Query::Internal::NameTextsPath(s.index);
      if (IsPresent(dir, texts)) {
        CheckNameTexts(LoadCheckedFile(dir, texts), index, features, fid);
        passed(texts);
      } else if (progress) {
        progress(texts + ": absent (optional: texts are regenerated from the map data)");
      }
      if (s.postings != nullptr) {
        if (IsPresent(dir, s.postings)) {
          CheckCharPostings(LoadCheckedFile(dir, s.postings), index, features);
          passed(s.postings);
        } else if (progress) {
          progress(std::string(s.postings) + ": absent (optional: keywords of several terms are " +
                   "counted from " + s.index + " alone)");
        }
      }
      if (s.pad == nullptr) continue;
      CheckPad(LoadCheckedFile(dir, s.pad), areas, s.areaSet ? ada.columns : poi.columns);
      passed(s.pad);
    }
    if (!later && progress) {
      std::string files;
      for (const std::string& name : Query::GroupFileNames(Query::FileGroup::kFullPinyin))
        files += (files.empty() ? "" : ", ") + name;
      progress(files +
               ": absent (a directory built "
               "before full pinyin; that input method finds nothing in it)");
    }
    if (deep) DeepCheckIndexDirectory(dir, areas, passed);
    result.ok = true;
  } catch (const CheckFailure& failure) {
    result.fault = failure.fault;
  }
  return result;
}

}  // namespace Indexer
