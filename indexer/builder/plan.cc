/*
 * Turns source areas and features into an index plan: areas become a pre-order tree of records,
 * features become sorted entries whose text and attributes sit in a record store. Features are
 * checked and stored one at a time as they arrive, with their admin code in place of an area;
 * faults are held back along with their position. Finish then builds the area tree, swaps each
 * code for its area record, reports the held faults in source order, sorts, and adds one feature
 * per area. Planners filled from consecutive stretches of a source can be joined with Append
 * before Finish, which empties the planner and so comes last.
 */
#include "indexer/builder/plan.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "indexer/builder/default_owner.h"
#include "indexer/builder/text_conversion.h"

namespace Indexer {
namespace {

constexpr char kAttributeKind[] = "A";

// Matches "P" and exactly three digits: "P012" passes, "p012" and "P12" do not. The size is tested
// first so that the indexing stays in range.
bool IsTypeCode(std::string_view code) {
  return code.size() == 4 && code[0] == 'P' && std::isdigit(static_cast<unsigned char>(code[1])) &&
         std::isdigit(static_cast<unsigned char>(code[2])) &&
         std::isdigit(static_cast<unsigned char>(code[3]));
}

bool SameIgnoringAsciiCase(std::string_view a, const char* b) {
  // `a` need not end in a zero byte, so each side is watched for its own end. "EN" against "ENM"
  // leaves the loop at i = 2 with 'M' still unread in `b`, and the last test answers false.
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return i == a.size() && b[i] == '\0';
}

// Collects faults; in strict mode the first one ends the plan.
class Reporter {
 public:
  Reporter(bool strict, std::vector<SourceIssue>& issues) : strict_(strict), issues_(issues) {}
  void Add(uint32_t line, const std::string& message) {
    issues_.push_back({line, message});
    failed_ = true;
  }
  // A lenient reporter answers false however many faults it holds, so loops guarded by this run to
  // their end.
  bool Stop() const { return strict_ && failed_; }

 private:
  bool strict_;
  std::vector<SourceIssue>& issues_;
  bool failed_ = false;
};

// Converts `utf8` for field `what`; reports and answers false on a fault.
bool ConvertText(const std::string& utf8, const char* what, const BuildConfig& config,
                 uint32_t line, Reporter& report, std::string& out) {
  if (!Utf8ToCodePage(utf8, config.codePage, out)) {
    report.Add(line, std::string(what) + " " + WhyNotInCodePage(utf8, config.codePage));
    return false;
  }
  // The limit applies to the converted bytes, not to the UTF-8 length, since the converted form is
  // what gets stored.
  if (out.size() > kMaxPlannedText) {
    report.Add(line, std::string(what) + " is too long: " + std::to_string(out.size()) +
                         " bytes in code page " + std::to_string(config.codePage) + ", at most " +
                         std::to_string(kMaxPlannedText));
    return false;
  }
  return true;
}

// Works in three passes: convert the areas and index them by parent code, walk down from code 0
// placing each area under its parent, then report those the walk did not reach. `recordOfCode`
// receives only placed areas, besides code 0 for the root.
void PlanAreas(const SourceData& source, const BuildConfig& config, Reporter& report,
               IndexPlan& plan, std::map<int32_t, uint32_t>& recordOfCode) {
  const std::vector<SourceArea>& areas = source.areas;
  std::vector<PlannedArea> converted(areas.size());
  std::vector<bool> usable(areas.size(), false);
  std::map<int32_t, size_t> firstOfCode;
  std::multimap<int32_t, size_t> childrenOfCode;
  for (size_t i = 0; i < areas.size() && !report.Stop(); ++i) {
    const SourceArea& a = areas[i];
    auto seen = firstOfCode.find(a.code);
    if (seen != firstOfCode.end()) {
      report.Add(a.line, "area code " + std::to_string(a.code) + " is already used on line " +
                             std::to_string(areas[seen->second].line));
      continue;
    }
    // Entered before the text is converted, so an area whose text fails still claims its code: a
    // second use of the code is reported, and its children are told that the parent was left out,
    // not that it does not exist.
    firstOfCode[a.code] = i;
    PlannedArea& p = converted[i];
    if (!ConvertText(a.name, "area name", config, a.line, report, p.name) ||
        !ConvertText(a.pinyin, "area pinyin", config, a.line, report, p.pinyin) ||
        !ConvertText(a.english, "area English name", config, a.line, report, p.english)) {
      continue;
    }
    p.code = a.code;
    p.level = a.level;
    p.southWest = a.southWest;
    p.northEast = a.northEast;
    usable[i] = true;
    childrenOfCode.emplace(a.parentCode, i);
  }
  plan.areas.clear();
  // Record 0 is a root that stands for code 0, the parent code of top-level areas. Real areas
  // therefore start at record 1.
  PlannedArea root;
  plan.areas.push_back(root);
  recordOfCode[0] = 0;
  std::vector<bool> placed(areas.size(), false);
  // Depth-first pre-order; children in source order.
  std::vector<std::pair<size_t, uint32_t>> stack;  // (area, parent record)
  auto pushChildren = [&](int32_t code, uint32_t record) {
    auto range = childrenOfCode.equal_range(code);
    std::vector<size_t> kids;
    for (auto it = range.first; it != range.second; ++it) {
      kids.push_back(it->second);
    }
    std::sort(kids.begin(), kids.end());
    // Pushed last to first, because the stack hands back the latest entry first: children 3, 5, 8
    // go on as 8, 5, 3 and are placed as 3, 5, 8.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      stack.push_back({*it, record});
    }
  };
  pushChildren(0, 0);
  while (!stack.empty() && !report.Stop()) {
    size_t i = stack.back().first;
    uint32_t parent = stack.back().second;
    stack.pop_back();
    if (!usable[i]) continue;
    // Marked before the level check, so an area refused there is not reported a second time as
    // unreached. Its children are not pushed, and the last pass reports them.
    placed[i] = true;
    // Levels must grow strictly on the way down but may skip: level 3 under level 1 is accepted,
    // level 2 under level 2 is not.
    if (areas[i].level <= plan.areas[parent].level) {
      report.Add(areas[i].line, "area level " + std::to_string(areas[i].level) +
                                    " is not below the level of its parent area");
      continue;
    }
    PlannedArea p = converted[i];
    p.parent = static_cast<int32_t>(parent);
    uint32_t record = static_cast<uint32_t>(plan.areas.size());
    plan.areas.push_back(p);
    recordOfCode[p.code] = record;
    pushChildren(p.code, record);
  }
  // Also catches areas that name each other as parents: neither can be reached from code 0, and
  // each is reported as having a parent that was left out.
  for (size_t i = 0; i < areas.size() && !report.Stop(); ++i) {
    if (!usable[i] || placed[i]) continue;
    report.Add(areas[i].line,
               firstOfCode.count(areas[i].parentCode) != 0
                   ? "the parent area " + std::to_string(areas[i].parentCode) + " was left out"
                   : "parent code " + std::to_string(areas[i].parentCode) +
                         " is not an area of the source");
  }
  // Pre-order puts a parent before its descendants, so going backwards each count is complete when
  // it is added to the parent. For root, A and B under A, record 2 adds 1 to A, then record 1 adds
  // 1 + 1 to the root.
  for (size_t r = plan.areas.size(); r-- > 1;) {
    PlannedArea& p = plan.areas[r];
    plan.areas[p.parent].descendants += p.descendants + 1;
  }
}

// Plans `f` but for its area (out.area is its admin code); on a fault
// `beforeArea` says whether the fault's check comes before the area's.
bool PlanFeature(const SourceFeature& f, const BuildConfig& config, Reporter& report,
                 PlannedFeatureStore& store, PlannedFeature& out, bool& beforeArea) {
  MapDataFeature map;
  beforeArea = true;
  std::string code = f.category;
  uint32_t column = 0;
  switch (f.layer) {
    case SourceLayer::kPoi:
      // A point of interest has no default code, unlike the two layers below, so an empty category
      // goes to the lookup as it is.
      if (!CategoryOfCode(config, code, column)) {
        report.Add(f.line, "unknown category code \"" + code + "\"");
        return false;
      }
      map.group = QdxFormat::kGroupPoi;
      break;
    case SourceLayer::kRoad:
      if (code.empty()) code = config.roadCode;
      column = kRoadCategory;
      map.group = QdxFormat::kGroupRoad;
      break;
    case SourceLayer::kCrossroad:
      if (code.empty()) code = config.crossroadCode;
      column = kCrossroadCategory;
      map.group = QdxFormat::kGroupOther;
      break;
  }
  // The area is resolved once every area is known; every check up to
  // here comes before it, every one below after it.
  beforeArea = false;
  if (f.attributes.size() > kMaxSourceAttributes) {
    report.Add(f.line, "more than " + std::to_string(kMaxSourceAttributes) + " attributes");
    return false;
  }
  if (f.points.size() > QdxFormat::kMaxPointsPerFeature) {
    report.Add(f.line, "more than 65535 points");
    return false;
  }
  out.layer = f.layer;
  out.column = column;
  // Holds the admin code only until Finish, which casts it back to int32_t for the lookup and puts
  // the area's record number here.
  out.area = static_cast<uint32_t>(f.adminCode);
  out.hasRank = f.hasRank;
  out.rank = f.rank;
  out.line = f.line;
  map.cls = static_cast<uint8_t>(f.layer == SourceLayer::kPoi    ? column
                                 : f.layer == SourceLayer::kRoad ? 1
                                                                 : 0);
  map.points = f.points;
  if (!ConvertText(f.name, "name", config, f.line, report, map.name)) {
    return false;
  }
  map.attributes.push_back({kAttributeKind, code, map.name});
  map.attributes.push_back({kAttributeKind, kAdminCodeKey, std::to_string(f.adminCode)});
  for (const SourceAttribute& a : f.attributes) {
    for (char c : a.key) {
      // A space (0x20) is refused too, as is each byte of a non-ASCII UTF-8 character.
      if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E) {
        report.Add(f.line, "attribute key \"" + a.key + "\" must be printable ASCII");
        return false;
      }
    }
    std::string value;
    std::string what = "attribute \"" + a.key + "\"";
    if (!ConvertText(a.value, what.c_str(), config, f.line, report, value)) {
      return false;
    }
    map.attributes.push_back({kAttributeKind, a.key, value});
  }
  out.group = map.group;
  out.cls = map.cls;
  // Stored only after the last check, so a faulty feature leaves no record behind.
  out.record = store.Add(map);
  return true;
}

void PlanAreaFeatures(const BuildConfig& config, IndexPlan& plan) {
  plan.areaFeatures.clear();
  // Starts past the root, which is no area of the source. The record number is used as the area
  // directly, as the tree is already built.
  for (uint32_t r = 1; r < plan.areas.size(); ++r) {
    const PlannedArea& a = plan.areas[r];
    PlannedFeature f;
    MapDataFeature map;
    f.column = static_cast<uint32_t>(a.level);
    f.area = r;
    map.name = a.name;
    map.group = QdxFormat::kGroupOther;
    map.points.push_back(
        {(a.southWest.lon + a.northEast.lon) / 2, (a.southWest.lat + a.northEast.lat) / 2});
    // The level picks the code, so it must be a valid index of `areaCodes`.
    map.attributes.push_back({kAttributeKind, config.areaCodes[a.level], a.name});
    map.attributes.push_back({kAttributeKind, kAdminCodeKey, std::to_string(a.code)});
    if (!a.pinyin.empty()) {
      map.attributes.push_back({kAttributeKind, "pnm", a.pinyin});
    }
    if (!a.english.empty()) {
      map.attributes.push_back({kAttributeKind, "ENM", a.english});
    }
    f.group = map.group;
    f.cls = map.cls;
    f.record = plan.store.Add(map);
    plan.areaFeatures.push_back(f);
  }
}

// By column, then area, then source order; records are stored in source
// order, so their references break the ties (no buffer of a stable sort).
void SortByColumnAndArea(std::vector<PlannedFeature>& features) {
  // Area numbers are pre-order records by now, so within a column the features of an area and of
  // its descendants are neighbours: area 4 with 3 descendants covers areas 4 to 7.
  std::sort(features.begin(), features.end(), [](const PlannedFeature& a, const PlannedFeature& b) {
    if (a.column != b.column) return a.column < b.column;
    if (a.area != b.area) return a.area < b.area;
    return a.record < b.record;
  });
}

}  // namespace

void IndexPlanner::AddFeature(const SourceFeature& feature) {
  std::vector<SourceIssue> issues;
  // Lenient even when the plan will be strict: whether a fault ends the plan is decided in Finish.
  Reporter report(false, issues);
  PlannedFeature p;
  bool beforeArea = true;
  if (PlanFeature(feature, config_, report, store_, p, beforeArea)) {
    features_.push_back(p);
    return;
  }
  Fault fault;
  // The number of good features before the fault. For good, bad, good it is 1, so Finish reports
  // the fault just before it handles features_[1].
  fault.position = features_.size();
  // There is an issue to take, because PlanFeature reports one before each return of false.
  fault.issue = issues.back();
  fault.beforeArea = beforeArea;
  fault.adminCode = feature.adminCode;
  faults_.push_back(std::move(fault));
}

// `later` must hold the part of the source that follows this one, since order is kept by
// appending. Line numbers are carried over unchanged, while record references and fault positions
// are shifted.
void IndexPlanner::Append(IndexPlanner&& later) {
  const uint64_t shift = store_.Append(std::move(later.store_));
  // Taken before the features are appended: with 5 features here, a fault at position 2 of `later`
  // moves to 7.
  const uint64_t offset = features_.size();
  for (SourceArea& a : later.areas_) areas_.push_back(std::move(a));
  for (PlannedFeature f : later.features_) {
    f.record += shift;
    features_.push_back(f);
  }
  for (Fault& f : later.faults_) {
    f.position += offset;
    faults_.push_back(std::move(f));
  }
  later.areas_.clear();
  later.features_.clear();
  later.faults_.clear();
}

// Returns false only in strict mode, after the first fault; `plan` is then only partly filled. In
// lenient mode faulty items are dropped and reported, and the answer is true.
bool IndexPlanner::Finish(bool strict, IndexPlan& plan, std::vector<SourceIssue>& issues) {
  Reporter report(strict, issues);
  std::map<int32_t, uint32_t> recordOfCode;
  SourceData areas;
  areas.areas.swap(areas_);
  PlanAreas(areas, config_, report, plan, recordOfCode);
  // Faults and areas in source order, each feature's first fault as the
  // checks come: those before the area's, the area's, those after it.
  auto unknownArea = [&](uint32_t line, int32_t code) {
    report.Add(line, "admin code " + std::to_string(code) + " is not an area of the source");
  };
  size_t kept = 0, nextFault = 0;
  // Runs one round past the last feature, to report the faults that came after it.
  for (size_t i = 0; i <= features_.size() && !report.Stop(); ++i) {
    for (; nextFault < faults_.size() && faults_[nextFault].position == i && !report.Stop();
         ++nextFault) {
      const Fault& f = faults_[nextFault];
      // Such a fault was found by a check that follows the area's, so an unknown area takes its
      // place in the report.
      if (!f.beforeArea && recordOfCode.count(f.adminCode) == 0) {
        unknownArea(f.issue.line, f.adminCode);
      } else {
        report.Add(f.issue.line, f.issue.message);
      }
    }
    if (i == features_.size() || report.Stop()) break;
    PlannedFeature& p = features_[i];
    auto area = recordOfCode.find(static_cast<int32_t>(p.area));
    if (area == recordOfCode.end()) {
      unknownArea(p.line, static_cast<int32_t>(p.area));
      continue;
    }
    p.area = area->second;
    // Needs the record number set just above, and the store before it is moved into the plan.
    p.defaultOwner = TakesDefaultOwner(store_.Get(p.record), plan.areas[p.area]);
    // Closes the gaps in place. `kept` is at most i, so no unread feature is overwritten: if the
    // second of four is dropped, the third moves to slot 1.
    features_[kept++] = p;
  }
  if (report.Stop()) return false;
  features_.resize(kept);
  plan.features.swap(features_);
  features_.clear();
  faults_.clear();
  // Must come before PlanAreaFeatures, which adds its records to the plan's store.
  plan.store = std::move(store_);
  SortByColumnAndArea(plan.features);
  PlanAreaFeatures(config_, plan);
  SortByColumnAndArea(plan.areaFeatures);
  // Records read back from a scratch file: in the order the stages read
  // them, names then areas, so that each thread's reads go forward.
  const uint64_t names = plan.features.size();
  // Comes after both sorts, as their order is the reading order. One index spans both lists: with
  // 3 names, i = 3 is the first area feature.
  plan.store.Reorder(names + plan.areaFeatures.size(), [&plan, names](uint64_t i) -> uint64_t& {
    return i < names ? plan.features[i].record : plan.areaFeatures[i - names].record;
  });
  return true;
}

bool PlanIndexSet(const SourceData& source, const BuildConfig& config, bool strict, IndexPlan& plan,
                  std::vector<SourceIssue>& issues) {
  IndexPlanner planner(config);
  for (const SourceArea& a : source.areas) planner.AddArea(a);
  for (const SourceFeature& f : source.features) planner.AddFeature(f);
  return planner.Finish(strict, plan, issues);
}

// The key "Pxxx" is a pattern for a type code; other keys are compared without regard to ASCII
// case. Without a match `value` keeps what it held; with one it is a view, valid only while the
// bytes behind it live.
bool FindPlannedAttribute(const PlannedRecord& feature, const char* key, std::string_view& value) {
  const bool typeCode = std::string(key) == "Pxxx";
  bool found = false;
  feature.ForEachAttribute([&](const PlannedRecord::Attribute& a) {
    if (typeCode ? IsTypeCode(a.code) : SameIgnoringAsciiCase(a.code, key)) {
      value = a.value;
      found = true;
    }
    return !found;
  });
  return found;
}

}  // namespace Indexer
