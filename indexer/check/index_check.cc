/*
 * Loads the files of an index directory one after another and stops at the first that fails, so
 * the returned status is that file's. The order follows the data: the area file yields the areas,
 * the areas and the map data go into the two feature index checks, and the feature counts and
 * columns found there go into the checks of ranks, suffix indexes, their companion files and pads.
 * An optional companion that is absent is only reported, but one that is present must pass. The
 * deep check runs last, on a directory whose structure has already passed.
 */
#include "indexer/check/index_check.h"

#include "indexer/check/check_files.h"
#include "indexer/check/deep_check.h"
#include "indexset/index_set_manifest.h"
#include "sfx/name_texts.h"

using VnBase::Status;

namespace Indexer {

using Query::FileName;
using Query::IndexFile;

const char kQuickCheckLeavesOut[] =
    "structure only: pad cells, suffix index sections, name texts, area features and type names "
    "are not confirmed against the map data's texts, nor page minima against the entries and "
    "ranks, nor range keys against the texts (run the check with --deep for that)";

namespace {

// The check of every file; `passed` reports each that passed.
Status CheckFiles(const std::string& dir, const std::function<void(const std::string&)>& progress,
                  bool deep, const std::function<void(const std::string&)>& passed) {
  CheckedFile ada;
  VN_RETURN_IF_FAILED(LoadCheckedFile(dir, FileName(IndexFile::kAreaData), ada));
  CheckedAreas areas;
  // The areas filled here are handed to the feature index, suffix index and pad checks and to the
  // deep check, so this step has to come before all of them.
  VN_RETURN_IF_FAILED(CheckAreaFile(ada, dir, areas));
  passed(FileName(IndexFile::kAreaData));
  CheckedFeatures poi, adaFeatures;
  for (int set = 0; set < 2; ++set) {
    const std::string map = FileName(set == 0 ? IndexFile::kPoiMapData : IndexFile::kAreaMapData);
    const std::string featureIndex =
        FileName(set == 0 ? IndexFile::kPoiFeatureIndex : IndexFile::kAreaFeatureIndex);
    // Filled by the map check and handed to the check of the feature index of the same set, so the
    // map has to be checked first in each round.
    uint32_t mapFeatures = 0, stamp = 0;
    VN_RETURN_IF_FAILED(CheckMapFile(dir, map, mapFeatures, stamp));
    passed(map);
    CheckedFile fid;
    VN_RETURN_IF_FAILED(LoadCheckedFile(dir, featureIndex, fid));
    VN_RETURN_IF_FAILED(
        CheckFeatureIndex(fid, areas, mapFeatures, stamp, set == 0 ? poi : adaFeatures));
    passed(featureIndex);
  }
  for (IndexFile file : {IndexFile::kNameRank, IndexFile::kEnglishNameRank,
                         IndexFile::kCrossroadRank, IndexFile::kEnglishCrossroadRank}) {
    const char* name = FileName(file);
    // One rank per name: a larger file is refused before it is read.
    CheckedFile rank;
    // With 1,000 features in the POI feature index the limit is 4,000 bytes. All four rank files
    // are measured against the POI count, the crossroad ones included.
    VN_RETURN_IF_FAILED(LoadCheckedFile(dir, name, rank, uint64_t{poi.count} * 4));
    VN_RETURN_IF_FAILED(CheckRankFile(rank, poi.count));
    passed(name);
  }
  PresentGroups groups;
  VN_RETURN_IF_FAILED(FindPresentGroups(dir, groups));
  for (const SearchFileSet& s : kSearchFileSets) {
    if (!groups.Holds(s.group)) continue;  // a directory built before them
    CheckedFile index;
    VN_RETURN_IF_FAILED(LoadCheckedFile(dir, s.index, index));
    // The set decides which feature index, map data and feature count this suffix index is checked
    // against; mixing the two sets would compare name ids with the wrong table.
    const uint32_t features = s.areaSet ? adaFeatures.count : poi.count;
    const char* fid =
        FileName(s.areaSet ? IndexFile::kAreaFeatureIndex : IndexFile::kPoiFeatureIndex);
    VN_RETURN_IF_FAILED(CheckSuffixIndex(
        index, dir, FileName(s.areaSet ? IndexFile::kAreaMapData : IndexFile::kPoiMapData), fid,
        areas, features));
    passed(s.index);
    const std::string texts = Query::Internal::NameTextsPath(s.index);
    // The companion files from here on are checked against `index`, which stays loaded for the
    // whole round. Absence is no fault, and it is mentioned only when the caller gave a `progress`
    // to call.
    if (IsPresent(dir, texts)) {
      CheckedFile file;
      VN_RETURN_IF_FAILED(LoadCheckedFile(dir, texts, file));
      VN_RETURN_IF_FAILED(CheckNameTexts(file, index, features, fid));
      passed(texts);
    } else if (progress) {
      progress(texts + ": absent (optional: texts are regenerated from the map data)");
    }
    const std::string minima = PageMinimaName(s.index);
    if (IsPresent(dir, minima)) {
      CheckedFile file;
      VN_RETURN_IF_FAILED(LoadCheckedFile(dir, minima, file));
      VN_RETURN_IF_FAILED(CheckPageMinima(file, index, dir));
      passed(minima);
    } else if (progress) {
      progress(minima + ": absent (optional: a result page reads its keyword's whole range)");
    }
    if (s.postings != nullptr) {
      if (IsPresent(dir, s.postings)) {
        CheckedFile file;
        VN_RETURN_IF_FAILED(LoadCheckedFile(dir, s.postings, file));
        VN_RETURN_IF_FAILED(CheckCharPostings(file, index, features));
        passed(s.postings);
      } else if (progress) {
        progress(std::string(s.postings) + ": absent (optional: keywords of several terms are " +
                 "counted from " + s.index + " alone)");
      }
    }
    if (s.termNext != nullptr) {
      if (IsPresent(dir, s.termNext)) {
        CheckedFile file;
        VN_RETURN_IF_FAILED(LoadCheckedFile(dir, s.termNext, file));
        VN_RETURN_IF_FAILED(CheckTermNext(file, index, features));
        passed(s.termNext);
      } else if (progress) {
        progress(std::string(s.termNext) + ": absent (optional: the characters after a keyword " +
                 "are read from its matches' texts)");
      }
    }
    if (s.areaTermNext != nullptr) {
      if (IsPresent(dir, s.areaTermNext)) {
        CheckedFile file;
        VN_RETURN_IF_FAILED(LoadCheckedFile(dir, s.areaTermNext, file));
        // `areas.parent` has one element per area row, so its size is the row count.
        VN_RETURN_IF_FAILED(
            CheckAreaTermNext(file, index, features, static_cast<uint32_t>(areas.parent.size())));
        passed(s.areaTermNext);
      } else if (progress) {
        progress(std::string(s.areaTermNext) + ": absent (optional: the characters after a " +
                 "keyword in an area are read from its matches' texts)");
      }
    }
    // A set without a pad ends here, so its range keys file is neither checked nor reported.
    if (s.pad == nullptr) continue;
    const std::string rangeKeys = RangeKeysName(s.index);
    if (IsPresent(dir, rangeKeys)) {
      CheckedFile file;
      VN_RETURN_IF_FAILED(LoadCheckedFile(dir, rangeKeys, file));
      VN_RETURN_IF_FAILED(CheckRangeKeys(file, index));
      passed(rangeKeys);
    } else if (progress) {
      progress(rangeKeys + ": absent (optional: a keyword past the pad is searched for in " +
               s.index + ")");
    }
    // No presence test guards the pad: for a set that names one, a failure to load it fails the
    // whole check.
    CheckedFile pad;
    VN_RETURN_IF_FAILED(LoadCheckedFile(dir, s.pad, pad));
    VN_RETURN_IF_FAILED(CheckPad(pad, areas, s.areaSet ? adaFeatures.columns : poi.columns));
    passed(s.pad);
  }
  struct Absent {
    Query::FileGroup group;
    const char* why;
  };
  for (const Absent& a :
       {Absent{Query::FileGroup::kFullPinyin,
               "a directory built before full pinyin; that input method finds nothing in it"},
        Absent{Query::FileGroup::kAreaNames,
               "a directory built before areas by Chinese characters and by English; an area "
               "search with those input methods finds nothing in it"}}) {
    // Purely a report: a group that is not there never changes the result, and without `progress`
    // there is nothing to do.
    if (groups.Holds(a.group) || !progress) continue;
    std::string files;
    for (const std::string& name : Query::GroupFileNames(a.group))
      files += (files.empty() ? "" : ", ") + name;
    progress(files + ": absent (" + a.why + ")");
  }
  // Kept behind every structural check, because the deep check relies on the structure having
  // passed.
  if (deep) return DeepCheckIndexDirectory(dir, areas, passed);
  return Status();
}

}  // namespace

Status CheckIndexDirectory(const std::string& dir,
                           const std::function<void(const std::string&)>& progress, bool deep) {
  // An empty `progress` makes the check silent. Capturing by reference is enough, since `passed`
  // is used only until CheckFiles returns.
  auto passed = [&](const std::string& name) {
    if (progress) progress(name + ": ok");
  };
  return CheckFiles(dir, progress, deep, passed);
}

}  // namespace Indexer
