// The suffix indexes and pads of an index set, their name texts, and the
// character postings of the Chinese-character index.
#include <algorithm>
#include <functional>

#include "indexer/area_term_next_writer.h"
#include "indexer/builder/planned_attribute_reader.h"
#include "indexer/builder/stages.h"
#include "indexer/char_postings_writer.h"
#include "indexer/name_texts_writer.h"
#include "indexer/pad_writer.h"
#include "indexer/page_minima_writer.h"
#include "indexer/range_keys_writer.h"
#include "indexer/suffix_index_writer.h"
#include "indexer/term_next_writer.h"
#include "indexset/index_set_manifest.h"
#include "keyword/keyword_generator_config.h"
#include "mapdata/data_reader.h"
#include "sfx/char_postings.h"
#include "sfx/index_search.h"
#include "sfx/name_texts.h"
#include "sfx/page_minima_format.h"
#include "sfx/range_keys.h"
#include "sfx/suffix_index_reader.h"

using VnBase::Status;
using VnBase::StatusCode;

namespace Indexer {
namespace {

struct SearchFileRole {
  const char* index;
  const char* pad;  // null: the set has no pad
  IndexGenerator generator;
  bool areaSet;  // indexes the area features (IndexFile::kAreaFeatureIndex)
  bool poi, road, crossroad;
  const char* minima;  // the page minima file
  // The rank file whose ranks the page minima hold (null: none, rank 0).
  const Query::IndexFile* rank;
  // The character postings of the index's root section (null: none),
  // written when its generator marks every position.
  const char* postings = nullptr;
};

bool IsCandidate(const SearchFileRole& s, const PlannedFeature& f) {
  if (s.areaSet) return true;
  switch (f.layer) {
    case SourceLayer::kPoi:
      return s.poi;
    case SourceLayer::kRoad:
      return s.road;
    case SourceLayer::kCrossroad:
      return s.crossroad;
  }
  return false;
}

// Columns of mask `category` (as the feature index writer was given them).
std::vector<uint32_t> MaskColumns(bool areaSet, uint32_t category) {
  std::vector<uint32_t> columns;
  if (!areaSet && category == kTelephoneCategory) {
    for (uint32_t p = 1; p < kCategoryCount; ++p) {
      if (p != kCrossroadCategory && p != kRoadCategory) columns.push_back(p);
    }
  } else {
    columns.push_back(category);
  }
  return columns;
}

// The terms the search builds for `keyword` typed where `section` answers
// (IndexSearch::SplitSegments), as the term followers writers take them.
void TermsIn(Query::Internal::SuffixIndexReader::IndexData& section, const std::u16string& keyword,
             std::vector<std::u16string>& terms) {
  std::vector<uint8_t> bytes;
  for (char16_t u : keyword) {
    bytes.push_back(static_cast<uint8_t>(u >> 8));
    bytes.push_back(static_cast<uint8_t>(u & 0xFF));
  }
  std::vector<Query::Internal::Base::KeyedSectionSearch::Term> segments;
  Query::Internal::IndexSearch::SplitSegments(bytes.data(), static_cast<uint32_t>(keyword.size()),
                                              section, segments);
  terms.clear();
  for (const auto& t : segments) {
    terms.emplace_back();
    for (uint32_t b = 0; b + 1 < t.length; b += 2)
      terms.back().push_back(static_cast<char16_t>(t.bytes[b] << 8 | t.bytes[b + 1]));
  }
}

class SearchFileWriter {
 public:
  SearchFileWriter(WriteContext& c, const SearchFileRole& role)
      : c_(c),
        role_(role),
        features_(role.areaSet ? c.plan.areaFeatures : c.plan.features),
        reader_(features_, c.plan) {
    candidate_.resize(features_.size());
    for (size_t i = 0; i < features_.size(); ++i) {
      candidate_[i] = IsCandidate(role, features_[i]);
    }
  }

  Status Write() {
    bool everyNameHasText = false;
    VN_RETURN_IF_FAILED(CheckTexts(everyNameHasText));
    SuffixIndexInput input;
    input.generator = role_.generator;
    input.areaCount = static_cast<uint32_t>(c_.plan.areas.size());
    input.listShortcut = everyNameHasText;
    input.keyDepth = c_.config.keyDepth;
    input.minKeyCount = c_.config.minKeyCount;
    input.threads = c_.threads;
    input.sortMemory = c_.SortMemory();
    for (uint32_t r = 0; r < c_.plan.areas.size(); ++r) {
      const PlannedArea& a = c_.plan.areas[r];
      if (r != 0 && a.level > c_.config.sectionLevel) continue;
      SuffixIndexSection section;
      section.area = static_cast<int32_t>(r);
      if (r == 0 || AnyCandidate(AreaRuns(r, r + a.descendants))) {
        input.sections.push_back(std::move(section));
      }
    }
    // Each section's ids are made as it is written.
    input.sectionNames = [this](uint32_t area, std::vector<uint32_t>& ids) {
      for (const auto& run : AreaRuns(area, area + c_.plan.areas[area].descendants)) {
        for (uint32_t id = run.first; id < run.second; ++id) {
          if (candidate_[id]) ids.push_back(id);
        }
      }
    };
    const std::string index = role_.index;
    SuffixIndexResult result = WriteSuffixIndex(
        c_.PathOf(role_.index), input, reader_,
        [&](const SuffixIndexProgress& p) { c_.Stage(index, p.sectionsDone, p.sectionCount + 1); });
    if (!result.ok()) return std::move(result.status).In(role_.index);
    // Names with a searchable text: the writer's skip count adds up over
    // sections, which overlap (the root's holds every name).
    c_.sortedRuns += result.totals.sortedRuns;
    const uint64_t names = searchable_;
    indexedNames_ = names;
    c_.Done(role_.index, names,
            std::to_string(input.sections.size()) + " sections, " + std::to_string(names) +
                " names, " + std::to_string(result.totals.entriesWritten) + " entries" +
                (result.totals.sortedRuns == 0
                     ? ""
                     : ", " + std::to_string(result.totals.sortedRuns) + " sorted runs on disk") +
                (input.listShortcut ? "" : ", no empty-keyword listing"));
    // The files written for the index record its size and stamp.
    const bool rangeKeys = c_.config.rangeKeys && role_.pad != nullptr;
    if ((role_.postings != nullptr || c_.config.nameTexts || c_.config.pageMinima || rangeKeys) &&
        !Query::Internal::SuffixIndexStamp(c_.PathOf(role_.index).c_str(), indexSize_,
                                           indexStamp_)) {
      return Status::IoError("does not read back").In(role_.index);
    }
    if (role_.postings != nullptr) {
      std::vector<uint32_t> rootNames;  // the root section's: every candidate
      for (uint32_t i = 0; i < features_.size(); ++i) {
        if (candidate_[i]) rootNames.push_back(i);
      }
      bool written = false;
      VN_RETURN_IF_FAILED(WritePostingsFile(rootNames, written));
      if (written && c_.config.hanziNext) {
        VN_RETURN_IF_FAILED(WriteTermNextFile(rootNames));
        if (c_.config.hanziAreaNextThreshold > 0) VN_RETURN_IF_FAILED(WriteAreaTermNextFile(input));
      }
    }
    if (c_.config.nameTexts) VN_RETURN_IF_FAILED(WriteNameTextsFile());
    if (c_.config.pageMinima) VN_RETURN_IF_FAILED(WritePageMinimaFile());
    if (rangeKeys) VN_RETURN_IF_FAILED(WriteRangeKeysFile());
    return role_.pad == nullptr ? Status() : WritePadFile();
  }

 private:
  // Whether every candidate gets a text with a marked position: only then
  // may an empty keyword list the allowed ids without reading the index.
  Status CheckTexts(bool& everyNameHasText) {
    Query::Internal::KeywordGeneratorConfig registry;
    const IndexGenerator& g = role_.generator;
    Query::Internal::KeywordGenerator* generator =
        registry.FindGenerator(g.name.c_str(), g.attributeNames.c_str(), g.parameter.c_str());
    if (generator == nullptr) {
      return Status::InvalidArgument(
                 "generator \"" + g.name + "\" is not registered or refuses the attributes \"" +
                 g.attributeNames + "\" or the parameter \"" + g.parameter + "\"")
          .In(role_.index);
    }
    everyNameHasText = true;
    candidates_ = 0;
    searchable_ = 0;
    std::vector<bool> found(features_.size(), false);
    Query::Internal::Keyword keyword;
    for (uint32_t i = 0; i < features_.size(); ++i) {
      if (!candidate_[i]) continue;
      ++candidates_;
      keyword.length = 0;
      bool marked = false;
      if (generator->Generate(reader_, i, keyword, true) == 0) {
        for (uint32_t k = 0; k < keyword.length && !marked; ++k) {
          marked = keyword.suffixStart[k] != 0;
        }
      }
      everyNameHasText = everyNameHasText && marked;
      searchable_ += marked;
      found[i] = marked;
    }
    if (c_.searchable != nullptr) c_.searchable->Add(role_.areaSet, found);
    return Status();
  }

  // The ids of the features of areas first .. last, one run per column:
  // ids are in (column, area) order.
  std::vector<std::pair<uint32_t, uint32_t>> AreaRuns(uint32_t first, uint32_t last) const {
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    using Key = std::pair<uint32_t, uint32_t>;
    auto below = [](const PlannedFeature& f, const Key& v) { return Key(f.column, f.area) < v; };
    auto at = features_.begin();
    while (at != features_.end()) {
      const uint32_t column = at->column;
      const auto lo = std::lower_bound(at, features_.end(), Key(column, first), below);
      const auto hi = std::lower_bound(lo, features_.end(), Key(column, last + 1), below);
      if (lo != hi) {
        runs.emplace_back(static_cast<uint32_t>(lo - features_.begin()),
                          static_cast<uint32_t>(hi - features_.begin()));
      }
      at = std::lower_bound(hi, features_.end(), Key(column + 1, 0), below);
    }
    return runs;
  }

  bool AnyCandidate(const std::vector<std::pair<uint32_t, uint32_t>>& runs) const {
    for (const auto& run : runs) {
      for (uint32_t id = run.first; id < run.second; ++id) {
        if (candidate_[id]) return true;
      }
    }
    return false;
  }

  // Name ids of cell (area, category): the candidates of the mask's
  // columns in the area's subtree, each column one run of ids.
  bool CellNames(uint32_t area, uint32_t category, std::vector<uint32_t>& ids) {
    ids.clear();
    if (area >= c_.plan.areas.size()) return false;
    uint32_t last = area + c_.plan.areas[area].descendants;
    for (uint32_t column : MaskColumns(role_.areaSet, category)) {
      auto key = [](const PlannedFeature& f) { return std::make_pair(f.column, f.area); };
      auto lo =
          std::lower_bound(features_.begin(), features_.end(), std::make_pair(column, area),
                           [&](const PlannedFeature& f, const std::pair<uint32_t, uint32_t>& v) {
                             return key(f) < v;
                           });
      for (auto it = lo; it != features_.end() && it->column == column && it->area <= last; ++it) {
        uint32_t id = static_cast<uint32_t>(it - features_.begin());
        if (candidate_[id]) ids.push_back(id);
      }
    }
    std::sort(ids.begin(), ids.end());
    return true;
  }

  // The postings of the root section's names (`rootNames`), for the index
  // as it was just written. A generator that leaves some position unmarked
  // gets none: the build goes on without the file and says so.
  Status WritePostingsFile(const std::vector<uint32_t>& rootNames, bool& written) {
    const std::string name = role_.postings;
    CharPostingsInput input;
    input.suffixIndexSize = indexSize_;
    input.suffixIndexStamp = indexStamp_;
    input.nameCount = static_cast<uint32_t>(features_.size());
    input.generator = role_.generator;
    input.nameIds = rootNames;
    input.memoryLimit = c_.SortMemory();
    c_.Stage(name, 0, 1);
    const CharPostingsResult result = WriteCharPostings(c_.PathOf(name), input, reader_);
    if (result.status.code() == StatusCode::kUnsupported) {
      c_.Stage(name, 1, 1);  // nothing more to write
      if (c_.progress) {
        c_.progress(name + ": not written, generator \"" + role_.generator.name +
                    "\" leaves positions unmarked (" + result.status.message() +
                    "); keywords of several terms are counted from " + role_.index + " alone");
      }
      return Status();
    }
    if (!result.ok()) return result.status.In(name);
    c_.Done(name, indexedNames_,
            std::to_string(result.totals.units) + " characters, " +
                std::to_string(result.totals.postings) + " postings");
    written = true;
    return Status();
  }

  // The characters after the short keywords of the root section's names
  // (`rootNames`), per column, with the terms the search builds from the
  // index as it was just written.
  Status WriteTermNextFile(const std::vector<uint32_t>& rootNames) {
    const std::string name = Query::FileName(Query::IndexFile::kHanziTermNext);
    Query::Internal::SuffixIndexReader index;
    Status status = index.Open(c_.PathOf(role_.index).c_str(), nullptr);
    if (!status.ok() || !index.SelectArea(0) || index.SectionCount() != 1)
      return status.ok() ? Status::IoError("root section does not read back").In(role_.index)
                         : status;
    Query::Internal::SuffixIndexReader::IndexData& root = *index.Section(0);
    TermNextInput input;
    input.suffixIndexSize = indexSize_;
    input.suffixIndexStamp = indexStamp_;
    input.nameCount = static_cast<uint32_t>(features_.size());
    input.generator = role_.generator;
    input.nameIds = rootNames;
    input.threshold = c_.config.hanziNextThreshold;
    input.maxLength = c_.config.hanziNextLength;
    // One span per column: a search of an area of level 0 and a category
    // allows whole columns.
    input.spanBounds.push_back(0);
    for (uint32_t i = 1; i < features_.size(); ++i)
      if (features_[i].column != features_[i - 1].column) input.spanBounds.push_back(i);
    input.spanBounds.push_back(input.nameCount);
    input.terms = [&root](const std::u16string& keyword, std::vector<std::u16string>& terms) {
      TermsIn(root, keyword, terms);
    };
    c_.Stage(name, 0, 1);
    const TermNextResult result = WriteTermNext(c_.PathOf(name), input, reader_);
    if (!result.ok()) return result.status.In(name);
    c_.Done(name, indexedNames_,
            std::to_string(result.totals.keywords) + " keywords, " +
                std::to_string(result.totals.followers) + " followers");
    return Status();
  }

  // The same for every area below the root with a section of its own:
  // each section's names and terms, its spans the bounds of the area's
  // ranges (a column's features of the area's subtree are one range).
  Status WriteAreaTermNextFile(const SuffixIndexInput& written) {
    const std::string name = Query::FileName(Query::IndexFile::kHanziAreaTermNext);
    Query::Internal::SuffixIndexReader index;
    VN_RETURN_IF_FAILED(index.Open(c_.PathOf(role_.index).c_str(), nullptr));
    AreaTermNextInput input;
    input.suffixIndexSize = indexSize_;
    input.suffixIndexStamp = indexStamp_;
    input.nameCount = static_cast<uint32_t>(features_.size());
    input.generator = role_.generator;
    input.threshold = c_.config.hanziAreaNextThreshold;
    input.maxLength = c_.config.hanziNextLength;
    // The parts are written one after another: each selects its section
    // when its first keyword asks for terms. A section that no longer
    // reads back fails the stage: its part's terms would not be the
    // search's.
    int32_t selected = -1;
    bool lost = false;
    for (const SuffixIndexSection& section : written.sections) {
      if (section.area == 0) continue;
      const uint32_t area = static_cast<uint32_t>(section.area);
      if (!index.SelectArea(section.area) || index.SectionCount() != 1 ||
          index.SectionRecordNumber(0) != section.area)
        return Status::IoError("section of area " + std::to_string(area) + " does not read back")
            .In(role_.index);
      AreaTermNextSection part;
      part.area = area;
      part.nameIds = section.nameIds;
      if (written.sectionNames) {
        // The section's names as its writer asked for them.
        written.sectionNames(area, part.nameIds);
        std::sort(part.nameIds.begin(), part.nameIds.end());
        part.nameIds.erase(std::unique(part.nameIds.begin(), part.nameIds.end()),
                           part.nameIds.end());
      }
      const uint32_t last = area + c_.plan.areas[area].descendants;
      part.spanBounds.push_back(0);
      for (size_t i = 0; i < features_.size();) {
        // The run of one column: the area's features in it are one range.
        size_t end = i;
        while (end < features_.size() && features_[end].column == features_[i].column) ++end;
        auto key = [](const PlannedFeature& f) { return f.area; };
        auto lo = std::lower_bound(features_.begin() + i, features_.begin() + end, area,
                                   [&](const PlannedFeature& f, uint32_t a) { return key(f) < a; });
        auto hi = std::upper_bound(lo, features_.begin() + end, last,
                                   [&](uint32_t a, const PlannedFeature& f) { return a < key(f); });
        if (lo < hi) {
          part.spanBounds.push_back(static_cast<uint32_t>(lo - features_.begin()));
          part.spanBounds.push_back(static_cast<uint32_t>(hi - features_.begin()));
        }
        i = end;
      }
      part.spanBounds.push_back(input.nameCount);
      part.spanBounds.erase(std::unique(part.spanBounds.begin(), part.spanBounds.end()),
                            part.spanBounds.end());
      // A section of no name: one span.
      if (part.spanBounds.size() < 2) part.spanBounds.assign({0, input.nameCount});
      part.terms = [&index, &selected, &lost, area](const std::u16string& keyword,
                                                    std::vector<std::u16string>& terms) {
        terms.clear();
        if (selected != static_cast<int32_t>(area)) {
          if (!index.SelectArea(static_cast<int32_t>(area)) || index.SectionCount() != 1) {
            lost = true;  // the part is not written below
            return;
          }
          selected = static_cast<int32_t>(area);
        }
        TermsIn(*index.Section(0), keyword, terms);
      };
      input.sections.push_back(std::move(part));
    }
    c_.Stage(name, 0, 1);
    const AreaTermNextResult result = WriteAreaTermNext(c_.PathOf(name), input, reader_);
    if (!result.ok()) return result.status.In(name);
    if (lost) return Status::IoError("a section does not read back").In(role_.index);
    c_.Done(name, indexedNames_,
            std::to_string(result.totals.areas) + " areas, " +
                std::to_string(result.totals.keywords) + " keywords, " +
                std::to_string(result.totals.followers) + " followers");
    return Status();
  }

  // The texts of every name, for the index as it was just written.
  Status WriteNameTextsFile() {
    const std::string name = Query::Internal::NameTextsPath(role_.index);
    NameTextsInput input;
    input.suffixIndexSize = indexSize_;
    input.suffixIndexStamp = indexStamp_;
    input.nameCount = static_cast<uint32_t>(features_.size());
    input.generator = role_.generator;
    c_.Stage(name, 0, 1);
    const NameTextsResult result = WriteNameTexts(c_.PathOf(name), input, reader_);
    if (!result.ok()) return result.status.In(name);
    c_.Done(name, indexedNames_,
            std::to_string(result.totals.names) + " texts, " +
                std::to_string(result.totals.textBytes) + " bytes of " +
                std::to_string(result.totals.unitBytes) + " a unit");
    return Status();
  }

  // The minima of the index as it was just written, read back from it,
  // with the ranks its rank file holds (or none).
  Status WritePageMinimaFile() {
    const std::string name = role_.minima;
    std::vector<uint32_t> ranks;
    PageMinimaInput input;
    input.suffixIndexSize = indexSize_;
    input.suffixIndexStamp = indexStamp_;
    if (role_.rank != nullptr) {
      ranks = PlannedRanks(c_, *role_.rank);
      input.rankFileName = Query::FileName(*role_.rank);
      input.ranks = &ranks;
    }
    // The names' columns, in name id order (the feature index numbers
    // them by column), so that a walk of one category passes over the
    // others' runs.
    std::vector<uint32_t> columnFirsts;
    for (uint32_t id = 0; id < features_.size(); ++id) {
      if (id == 0 || features_[id].column != features_[id - 1].column) columnFirsts.push_back(id);
    }
    if (columnFirsts.size() <= Query::Internal::PageMinimaFormat::kMaxColumns)
      input.columnFirsts = &columnFirsts;
    c_.Stage(name, 0, 1);
    Query::Utility::FileDataReader index;
    SuffixIndexFileEntries entries;
    if (!index.Open(c_.PathOf(role_.index).c_str()).ok() || !entries.Attach(index)) {
      return Status::IoError("does not read back").In(role_.index);
    }
    const PageMinimaResult result = WritePageMinima(c_.PathOf(name), input, entries);
    if (!result.ok()) return result.status.In(name);
    c_.Done(name, indexedNames_,
            std::to_string(result.totals.entries) + " entries, " +
                std::to_string(result.totals.keys) + " keys, " +
                (role_.rank != nullptr ? std::string("ranks of ") + input.rankFileName
                                       : std::string("no ranks")) +
                (columnFirsts.size() >= 2 && input.columnFirsts != nullptr
                     ? ", " + std::to_string(columnFirsts.size()) + " columns"
                     : std::string()));
    return Status();
  }

  // The ranges of the keywords just past the pad's, read back from the
  // index as it was just written.
  Status WriteRangeKeysFile() {
    const std::string name = Query::Internal::RangeKeysPath(role_.index);
    RangeKeysInput input;
    input.suffixIndexSize = indexSize_;
    input.suffixIndexStamp = indexStamp_;
    input.nameCount = static_cast<uint32_t>(features_.size());
    input.generator = role_.generator;
    input.depth = c_.config.padDepth;
    input.threshold = c_.config.padThreshold;
    input.keyDepth = c_.config.keyDepth;
    input.minKeyCount = c_.config.minKeyCount;
    c_.Stage(name, 0, 1);
    Query::Utility::FileDataReader index;
    SuffixIndexFileEntries entries;
    if (!index.Open(c_.PathOf(role_.index).c_str()).ok() || !entries.Attach(index)) {
      return Status::IoError("does not read back").In(role_.index);
    }
    const RangeKeysResult result = WriteRangeKeys(c_.PathOf(name), input, reader_, entries);
    if (!result.ok()) return result.status.In(name);
    c_.Done(name, indexedNames_,
            std::to_string(result.totals.keys) + " keys in " +
                std::to_string(result.totals.sections) + " sections");
    return Status();
  }

  Status WritePadFile() {
    PadInput input;
    input.generator = role_.generator;
    input.areaCount = static_cast<uint32_t>(c_.plan.areas.size());
    input.categoryCount = role_.areaSet ? kAreaLevelCount : kCategoryCount;
    input.maxKeywordLength = c_.config.padDepth;
    input.deepThreshold = c_.config.padThreshold;
    // A cell's deep texts take a sort's share of the budget, as many cells
    // are made at once as the build has threads.
    input.memoryLimit = c_.SortMemory();
    // The ranges of an area's cells are in its section, as WriteSuffixIndex
    // gives them: its own when its level has sections and it has names,
    // else its nearest ancestor's (the root's at the latest).
    const std::vector<PlannedArea>& areas = c_.plan.areas;
    std::vector<uint64_t> below(areas.size() + 1, 0);  // candidates of areas before r
    for (size_t i = 0; i < features_.size(); ++i) {
      if (candidate_[i] && features_[i].area < areas.size()) ++below[features_[i].area + 1];
    }
    for (size_t r = 0; r < areas.size(); ++r) below[r + 1] += below[r];
    std::vector<uint32_t> rangeArea(areas.size(), 0);
    for (uint32_t r = 1; r < areas.size(); ++r) {
      const bool own = areas[r].level <= c_.config.sectionLevel &&
                       below[r + areas[r].descendants + 1] > below[r];
      rangeArea[r] = own ? r : rangeArea[static_cast<uint32_t>(areas[r].parent)];
    }
    input.rangeArea = [rangeArea](uint32_t a) { return rangeArea[a]; };
    input.threads = c_.threads;
    input.cellNames = [this](uint32_t a, uint32_t k, std::vector<uint32_t>& ids) {
      return CellNames(a, k, ids);
    };
    // The cells of a name: its area and every ancestor, each in every
    // category whose mask holds its column (as CellNames selects them).
    std::vector<uint32_t> chain(c_.plan.areas.size(), 1);
    for (uint32_t r = 1; r < c_.plan.areas.size(); ++r) {
      chain[r] = chain[static_cast<uint32_t>(c_.plan.areas[r].parent)] + 1;
    }
    std::vector<uint32_t> masksOfColumn(kCategoryCount, 0);
    for (uint32_t k = 0; k < input.categoryCount; ++k) {
      for (uint32_t column : MaskColumns(role_.areaSet, k)) {
        if (column < masksOfColumn.size()) ++masksOfColumn[column];
      }
    }
    input.nameCount = static_cast<uint32_t>(features_.size());
    input.cellsOfName = [&, this](uint32_t id) -> uint32_t {
      if (!candidate_[id]) return 0;
      const PlannedFeature& f = features_[id];
      return f.column < masksOfColumn.size() ? masksOfColumn[f.column] * chain[f.area] : 0;
    };
    const std::string pad = role_.pad;
    PadResult result = WritePad(c_.PathOf(role_.pad), input, reader_, [&](const PadProgress& p) {
      if (p.cellsDone % 256 == 0) {
        c_.Stage(pad, p.cellsDone, p.cellCount + 1);
      }
    });
    if (!result.ok()) return std::move(result.status).In(role_.pad);
    c_.deepSuffixBytes += result.totals.deepBytesSpilled;
    c_.Done(role_.pad, indexedNames_,
            std::to_string(result.totals.cellCount) + " cells, " +
                std::to_string(result.totals.alphabetSize) + " characters, " +
                std::to_string(result.totals.keywordsWritten) + " keywords, " +
                std::to_string(result.totals.deepKeywordsWritten) + " past depth " +
                std::to_string(input.maxKeywordLength) +
                (result.totals.deepBytesSpilled == 0
                     ? ""
                     : ", " + std::to_string(result.totals.deepBytesSpilled >> 20) +
                           " MiB of deep suffixes on disk"));
    return Status();
  }

  WriteContext& c_;
  const SearchFileRole& role_;
  const std::vector<PlannedFeature>& features_;
  PlannedAttributeReader reader_;
  std::vector<bool> candidate_;
  uint64_t candidates_ = 0;
  uint64_t searchable_ = 0;  // candidates whose text has a marked position
  uint64_t indexedNames_ = 0;
  uint64_t indexSize_ = 0;  // of the suffix index as written
  uint64_t indexStamp_ = 0;
};

}  // namespace

namespace {

constexpr Query::IndexFile kNameRank = Query::IndexFile::kNameRank;
constexpr Query::IndexFile kEnglishNameRank = Query::IndexFile::kEnglishNameRank;

std::vector<SearchFileRole> Roles(const BuildConfig& g) {
  using Query::FileName;
  using Query::IndexFile;
  return {
      {FileName(IndexFile::kHanziSuffixIndex), nullptr, g.hanzi, false, true, true, true,
       FileName(IndexFile::kHanziPageMinima), &kNameRank, FileName(IndexFile::kHanziCharPostings)},
      {FileName(IndexFile::kPinyinSuffixIndex), FileName(IndexFile::kPinyinPad), g.pinyin, false,
       true, true, false, FileName(IndexFile::kPinyinPageMinima), &kNameRank},
      {FileName(IndexFile::kEnglishSuffixIndex), FileName(IndexFile::kEnglishPad), g.english, false,
       true, true, true, FileName(IndexFile::kEnglishPageMinima), &kEnglishNameRank},
      {FileName(IndexFile::kTelephoneSuffixIndex), FileName(IndexFile::kTelephonePad), g.telephone,
       false, true, false, false, FileName(IndexFile::kTelephonePageMinima), nullptr},
      {FileName(IndexFile::kAreaPinyinSuffixIndex), FileName(IndexFile::kAreaPinyinPad),
       g.areaPinyin, true, true, true, true, FileName(IndexFile::kAreaPinyinPageMinima), nullptr},
      {FileName(IndexFile::kFullPinyinSuffixIndex), FileName(IndexFile::kFullPinyinPad),
       g.fullPinyin, false, true, true, false, FileName(IndexFile::kFullPinyinPageMinima),
       &kNameRank},
      {FileName(IndexFile::kAreaFullPinyinSuffixIndex), FileName(IndexFile::kAreaFullPinyinPad),
       g.areaFullPinyin, true, true, true, true, FileName(IndexFile::kAreaFullPinyinPageMinima),
       nullptr},
      {FileName(IndexFile::kAreaHanziSuffixIndex), nullptr, AreaHanziGenerator(g), true, true, true,
       true, FileName(IndexFile::kAreaHanziPageMinima), nullptr},
      {FileName(IndexFile::kAreaEnglishSuffixIndex), FileName(IndexFile::kAreaEnglishPad),
       AreaEnglishGenerator(g), true, true, true, true, FileName(IndexFile::kAreaEnglishPageMinima),
       nullptr},
  };
}

}  // namespace

uint32_t SearchFileRoleCount() { return 9; }

Status WriteSearchFilesOfRole(WriteContext& c, uint32_t role) {
  const std::vector<SearchFileRole> roles = Roles(c.config);
  SearchFileWriter writer(c, roles.at(role));
  return writer.Write();
}

Status WriteSearchFiles(WriteContext& c) {
  for (uint32_t role = 0; role < SearchFileRoleCount(); ++role) {
    VN_RETURN_IF_FAILED(WriteSearchFilesOfRole(c, role));
  }
  return Status();
}

}  // namespace Indexer
