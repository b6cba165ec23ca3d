/*
 * Writes the map data, feature index, area data and rank files of a planned index set, each from
 * the plan held in the context. A feature's position in the plan's list is its name id, and it
 * ties the files together: map data record i, feature index entry i and rank i all describe the
 * same feature, so no step may reorder or drop one. Each writer hands its input to a format
 * writer, puts the file's name on a failure, and calls Done only when the file is complete and has
 * passed its checks.
 */
#include "indexer/builder/stages.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "area/area_code_lookup.h"
#include "area/area_data_format.h"
#include "indexer/area_data_writer.h"
#include "indexer/builder/default_owner.h"
#include "indexer/builder/text_conversion.h"
#include "indexer/feature_index_writer.h"
#include "indexer/map_data_writer.h"
#include "indexer/rank_file_writer.h"
#include "indexset/index_set_manifest.h"
#include "mapdata/data_set.h"

using VnBase::ParallelFor;
using VnBase::Status;

namespace Indexer {
namespace {

// A file that cannot be examined counts as 0 bytes, so a missing size never fails a build.
uint64_t FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Everything of the map data but its features, which are made one at a
// time from the plan's records as the writer asks for them.
Status MakeMapHead(const WriteContext& c, MapData& map) {
  map.codePage = c.config.codePage;
  map.stamp = c.config.dataStamp;
  // Names are pushed in category order, so a name's position is its category number. One name that
  // does not convert fails the stage before the map data file is begun.
  for (uint32_t k = 0; k < kCategoryCount; ++k) {
    std::string name;
    if (!Utf8ToCodePage(CategoryName(c.config, k), c.config.codePage, name)) {
      return Status::InvalidArgument("category name of " + std::to_string(k) +
                                     " cannot be written in the code page");
    }
    map.poiTypeNames.push_back(name);
  }
  map.roadTypeNames = {"AllRoads", "Road"};
  // Area 0 is the root and stays out of the map data, so planned area r becomes entry r - 1 here,
  // while the area file and the feature index keep the root.
  for (size_t r = 1; r < c.plan.areas.size(); ++r) {
    const PlannedArea& a = c.plan.areas[r];
    map.areas.push_back({a.code, a.southWest, a.northEast});
  }
  return Status();
}

Status WriteMap(WriteContext& c, const std::string& name, const std::vector<PlannedFeature>& fs) {
  MapData map;
  VN_RETURN_IF_FAILED(MakeMapHead(c, map));
  const IndexPlan& plan = c.plan;
  // Called by the writer with a feature's position, so only the records it asks for are built and
  // not the whole list. It borrows `fs` and the plan, which both outlive the write.
  auto feature = [&](uint64_t i, MapDataFeature& out) {
    const PlannedFeature& f = fs[static_cast<size_t>(i)];
    out = plan.RecordOf(f).ToMapData(f.group, f.cls);
    // Must follow the assignment above, which replaces the whole of `out`.
    AppendDefaultOwner(plan, f, out);
  };
  uint64_t spilled = 0;
  const WriteResult written =
      WriteMapDataFeatures(c.PathOf(name), map, fs.size(), feature, c.SortMemory(), &spilled);
  // Added before the status is looked at, so the spill of a file that failed is counted too.
  c.stringBytesSpilled += spilled;
  if (!written.ok()) {
    return written.status.In(name);
  }
  // The shift gives whole MiB rounded down: 3,000,000 spilled bytes are reported as 2 MiB.
  c.Done(name, fs.size(),
         std::to_string(fs.size()) + " features" +
             (spilled == 0 ? ""
                           : ", " + std::to_string(spilled >> 20) +
                                 " MiB of its string table in a scratch file"));
  return Status();
}

// `fs` must be the list, in the same order, that WriteMap was given for the matching map data,
// since the ids made here are positions in it.
Status WriteFid(WriteContext& c, const std::string& name, const std::vector<PlannedFeature>& fs,
                uint32_t columns, const std::vector<std::vector<uint32_t>>& masks) {
  FeatureIndexInput input;
  input.columnCount = columns;
  // The root is included, so an area's number in the index is its number in the plan.
  for (const PlannedArea& a : c.plan.areas) input.areaParent.push_back(a.parent);
  input.features.reserve(fs.size());
  for (uint32_t i = 0; i < fs.size(); ++i) {
    // The id combines the data stamp, which the map data also carries, with the feature's
    // position.
    input.features.push_back(
        {QdxFormat::MakeFeatureId(c.config.dataStamp, i), fs[i].column, fs[i].area});
  }
  input.masks = masks;
  std::vector<uint32_t> ids;
  const WriteResult written = WriteFeatureIndex(c.PathOf(name), input, &ids);
  if (!written.ok()) {
    return written.status.In(name);
  }
  // The writer answers the ids in the order it gave them, and each must equal its own position.
  // Ids 0, 2, 1 would fail at i = 1: ranks and map data are laid out by plan position and would
  // then describe other names.
  for (uint32_t i = 0; i < ids.size(); ++i) {
    if (ids[i] != i) return Status::Corrupt("name id order differs from the map data's").In(name);
  }
  c.Done(name, fs.size(),
         std::to_string(fs.size()) + " names, " + std::to_string(c.plan.areas.size()) +
             " area rows, " + std::to_string(masks.size()) + " masks");
  return Status();
}

// Mask m of the names' feature index: category m. The telephone category selects
// every point-of-interest column.
std::vector<std::vector<uint32_t>> PoiMasks() {
  std::vector<std::vector<uint32_t>> masks(kCategoryCount);
  for (uint32_t k = 0; k < kCategoryCount; ++k) {
    if (k == kTelephoneCategory) {
      // Column 0 is left out along with the crossroad and road columns. Every other category gets
      // a mask of just its own column.
      for (uint32_t p = 1; p < kCategoryCount; ++p) {
        if (p != kCrossroadCategory && p != kRoadCategory) masks[k].push_back(p);
      }
    } else {
      masks[k].push_back(k);
    }
  }
  return masks;
}

}  // namespace

// Call it once the file is fully written, because the size is taken from the disk at this moment.
// It also reports the file's stage as finished, 1 of 1.
void WriteContext::Done(const std::string& name, uint64_t names, const std::string& detail) {
  BuiltFile f{name, FileSize(PathOf(name)), names};
  Stage(name, 1, 1);
  files.push_back(f);
  if (progress) {
    progress(name + ": " + detail + ", " + std::to_string(f.bytes) + " bytes");
  }
}

Status WriteMapAndFeatureFiles(WriteContext& c) {
  std::vector<std::vector<uint32_t>> levelMasks;
  // One mask per area level, selecting the column of that level alone: {0}, {1} and so on.
  for (uint32_t k = 0; k < kAreaLevelCount; ++k) levelMasks.push_back({k});
  VN_RETURN_IF_FAILED(WriteMap(c, Query::FileName(Query::IndexFile::kPoiMapData), c.plan.features));
  VN_RETURN_IF_FAILED(
      WriteMap(c, Query::FileName(Query::IndexFile::kAreaMapData), c.plan.areaFeatures));
  VN_RETURN_IF_FAILED(WriteFid(c, Query::FileName(Query::IndexFile::kPoiFeatureIndex),
                               c.plan.features, kCategoryCount, PoiMasks()));
  return WriteFid(c, Query::FileName(Query::IndexFile::kAreaFeatureIndex), c.plan.areaFeatures,
                  kAreaLevelCount, levelMasks);
}

Status WriteAreaFile(WriteContext& c) {
  const std::string name = Query::FileName(Query::IndexFile::kAreaData);
  std::vector<AreaEntry> entries;
  for (const PlannedArea& a : c.plan.areas) {
    AreaEntry e;
    e.code = a.code;
    e.parent = a.parent;
    e.level = a.level;
    // Empty texts are skipped, so a position does not tell which text it holds: an area without
    // pinyin has its English name second.
    for (const std::string* text : {&a.name, &a.pinyin, &a.english}) {
      if (!text->empty()) e.names.push_back(*text);
    }
    entries.push_back(std::move(e));
  }
  const WriteResult written = WriteAreaData(c.PathOf(name), entries);
  if (!written.ok()) {
    return written.status.In(name);
  }
  // Read it back: the records must be the plan's, in its order, and every
  // code must lead to its own record.
  Query::Utility::DataSet set;
  if (!set.Load(c.PathOf(name).c_str()).ok() || set.header.recordCount != c.plan.areas.size()) {
    return Status::IoError("does not read back").In(name);
  }
  for (uint32_t r = 0; r < c.plan.areas.size(); ++r) {
    uint8_t bytes[Query::Internal::kAreaRecordSize];
    const PlannedArea& a = c.plan.areas[r];
    if (!set.ReadRecord(r, bytes)) {
      return Status::IoError("record " + std::to_string(r) + " does not read back").In(name);
    }
    Query::Internal::AreaRecord rec = Query::Internal::DecodeAreaRecord(bytes);
    // The root's parent is not compared, but its code and descendant count are. The descendant
    // count catches a tree whose records are right one by one but nested differently.
    if (rec.code != a.code || (r > 0 && rec.parent != a.parent) ||
        rec.descendantCount != a.descendants) {
      return Status::Corrupt("record " + std::to_string(r) + " differs from the planned area tree")
          .In(name);
    }
    if (r == 0) continue;
    // The lookup takes the code as decimal text and must answer this very record number. Two areas
    // sharing a code are therefore refused here, with a message of their own when the lookup calls
    // the code ambiguous.
    int32_t found = Query::Internal::FindAreaByCode(set, std::to_string(a.code).c_str());
    if (found != static_cast<int32_t>(r)) {
      return Status::Corrupt("area code " + std::to_string(a.code) +
                             (found == Query::Internal::kAmbiguousArea
                                  ? " is ambiguous"
                                  : " does not resolve to its area"))
          .In(name);
    }
  }
  c.Done(name, c.plan.areas.size(), std::to_string(c.plan.areas.size()) + " areas with the root");
  return Status();
}

// The result has one rank per planned feature, in name id order, for whichever of the four files
// is asked for.
std::vector<uint32_t> PlannedRanks(const WriteContext& c, Query::IndexFile file) {
  // The attribute whose length ranks a feature without a rank of its own;
  // a feature lacking it is ranked by its name.
  const char* attribute = file == Query::IndexFile::kEnglishNameRank        ? "ENM"
                          : file == Query::IndexFile::kCrossroadRank        ? "xrd"
                          : file == Query::IndexFile::kEnglishCrossroadRank ? "exrd"
                                                                            : "Pxxx";
  // Counting UTF-16 units converts every text: in parts, on spare threads.
  constexpr size_t kPart = 1 << 16;
  const std::vector<PlannedFeature>& fs = c.plan.features;
  // Rounded up, so 100,000 features make two parts, 0 to 65,535 and 65,536 to 99,999, and no
  // features make none.
  const uint32_t parts = static_cast<uint32_t>((fs.size() + kPart - 1) / kPart);
  std::vector<uint32_t> ranks(fs.size());
  // The vector has its full size beforehand and each part writes only its own range, so the
  // threads need no lock.
  ParallelFor(c.threads, parts, [&](uint32_t p) {
    const size_t end = std::min(fs.size(), (p + 1) * kPart);
    for (size_t i = p * kPart; i < end; ++i) {
      const PlannedFeature& f = fs[i];
      // A rank of the feature's own is used unchanged in all four files.
      if (f.hasRank) {
        ranks[i] = f.rank;
        continue;
      }
      std::string_view text;
      if (!FindFeatureAttribute(c.plan, f, attribute, text)) {
        text = c.plan.RecordOf(f).name();
      }
      // The length is in UTF-16 units and not bytes: three Chinese characters in code page 936
      // take 6 bytes and rank 3. A text that does not convert ranks 0.
      ranks[i] = CodePageUnits(std::string(text), c.config.codePage);
    }
  });
  return ranks;
}

Status WriteRankFiles(WriteContext& c) {
  for (Query::IndexFile file :
       {Query::IndexFile::kNameRank, Query::IndexFile::kEnglishNameRank,
        Query::IndexFile::kCrossroadRank, Query::IndexFile::kEnglishCrossroadRank}) {
    const char* name = Query::FileName(file);
    // Computed anew for each file, so only one file's ranks are held at a time.
    const std::vector<uint32_t> ranks = PlannedRanks(c, file);
    const WriteResult written = WriteRankFile(c.PathOf(name), ranks);
    if (!written.ok()) return written.status.In(name);
    c.Done(name, ranks.size(), std::to_string(ranks.size()) + " ranks");
  }
  return Status();
}

}  // namespace Indexer
