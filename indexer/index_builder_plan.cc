/*
 * Turns parsed areas and features into the plan from which the index files are written. Areas come
 * first: they are arranged as a tree in pre-order, and the resulting map from area code to record
 * number then lets each feature find its area. Texts are converted to the configured code page on
 * the way, and finished records go into the plan's store. A Reporter passed through all steps
 * collects faults; a faulty record is left out, or in strict mode ends the plan. Both feature
 * lists end up sorted by column and area record.
 */
#include "indexer/index_builder_plan.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "indexer/index_builder_text.h"

namespace Indexer {
namespace {

constexpr char kAttributeKind[] = "A";

// Matches a capital P and exactly three digits: "P012" passes, "p012" and "P12" do not. The casts
// keep bytes above 0x7F from reaching isdigit as negative values, which would be undefined.
bool IsTypeCode(std::string_view code) {
  return code.size() == 4 && code[0] == 'P' &&
         std::isdigit(static_cast<unsigned char>(code[1])) &&
         std::isdigit(static_cast<unsigned char>(code[2])) &&
         std::isdigit(static_cast<unsigned char>(code[3]));
}

bool SameIgnoringAsciiCase(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  // Both texts must end together; without this test "EN" would equal "ENM", as the loop stops at
  // the shorter one.
  return i == a.size() && b[i] == '\0';
}

// Collects faults; in strict mode the first one ends the plan.
class Reporter {
 public:
  Reporter(bool strict, std::vector<SourceIssue>& issues)
      : strict_(strict), issues_(issues) {}
  // Sets its own flag instead of testing the list, so issues that were in the list beforehand do
  // not stop a strict plan.
  void Add(uint32_t line, const std::string& message) {
    issues_.push_back({line, message});
    failed_ = true;
  }
  bool Stop() const { return strict_ && failed_; }

 private:
  bool strict_;
  std::vector<SourceIssue>& issues_;
  bool failed_ = false;
};

// Converts `utf8` for field `what`; reports and answers false on a fault.
bool ConvertText(const std::string& utf8, const char* what,
                 const BuildConfig& config, uint32_t line, Reporter& report,
                 std::string& out) {
  if (!Utf8ToCodePage(utf8, config.codePage, out)) {
    report.Add(line, std::string(what) +
                         " is not valid UTF-8 or cannot be written in code "
                         "page " + std::to_string(config.codePage));
    return false;
  }
  // The limit counts converted bytes, not UTF-8 bytes, so it can only be tested after the
  // conversion.
  if (out.size() > kMaxPlannedText) {
    report.Add(line, std::string(what) + " is too long: " +
                         std::to_string(out.size()) + " bytes in code page " +
                         std::to_string(config.codePage) + ", at most " +
                         std::to_string(kMaxPlannedText));
    return false;
  }
  return true;
}

// Works in three steps: convert each area and group the usable ones by parent code, walk down from
// code 0 to give out record numbers, then report the usable areas that the walk never reached.
// `recordOfCode` receives only areas that got a record, plus code 0 for the root.
void PlanAreas(const SourceData& source, const BuildConfig& config,
               Reporter& report, IndexPlan& plan,
               std::map<int32_t, uint32_t>& recordOfCode) {
  const std::vector<SourceArea>& areas = source.areas;
  std::vector<PlannedArea> converted(areas.size());
  std::vector<bool> usable(areas.size(), false);
  std::map<int32_t, size_t> firstOfCode;
  std::multimap<int32_t, size_t> childrenOfCode;
  for (size_t i = 0; i < areas.size() && !report.Stop(); ++i) {
    const SourceArea& a = areas[i];
    auto seen = firstOfCode.find(a.code);
    if (seen != firstOfCode.end()) {
      report.Add(a.line, "area code " + std::to_string(a.code) +
                             " is already used on line " +
                             std::to_string(areas[seen->second].line));
      continue;
    }
    // The code is claimed before the texts are converted, so a second area with the same code is
    // refused even if the first turns out unusable. The last loop also needs this entry to tell a
    // parent that was left out from one that never existed.
    firstOfCode[a.code] = i;
    PlannedArea& p = converted[i];
    if (!ConvertText(a.name, "area name", config, a.line, report, p.name) ||
        !ConvertText(a.pinyin, "area pinyin", config, a.line, report,
                     p.pinyin) ||
        !ConvertText(a.english, "area English name", config, a.line, report,
                     p.english)) {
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
    // The stack hands out the last push first, so pushing in reverse makes the child that comes
    // first in the source the next one visited, with its whole subtree before its siblings.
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
    // Marked before the level test, so that an area refused there is not reported again by the
    // last loop. Its children are never pushed, so they are reported as having a parent that was
    // left out.
    placed[i] = true;
    if (areas[i].level <= plan.areas[parent].level) {
      report.Add(areas[i].line,
                 "area level " + std::to_string(areas[i].level) +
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
  // Whatever is usable but unplaced hangs from a refused or unknown parent, or sits in a cycle.
  // Two areas that name each other as parent are never reached from code 0, and both are reported
  // here.
  for (size_t i = 0; i < areas.size() && !report.Stop(); ++i) {
    if (!usable[i] || placed[i]) continue;
    report.Add(areas[i].line,
               firstOfCode.count(areas[i].parentCode) != 0
                   ? "the parent area " +
                         std::to_string(areas[i].parentCode) + " was left out"
                   : "parent code " + std::to_string(areas[i].parentCode) +
                         " is not an area of the source");
  }
  // In pre-order a parent has a lower record number than its children, so going backwards finishes
  // each count before it is added to the parent. With records 1 (parent 0), 2 (parent 1) and 3
  // (parent 0), the root gains 1 from record 3, record 1 gains 1 from record 2, and the root then
  // gains 2, which makes 3.
  for (size_t r = plan.areas.size(); r-- > 1;) {
    PlannedArea& p = plan.areas[r];
    plan.areas[p.parent].descendants += p.descendants + 1;
  }
}

// Fills `out` and stores the record only after all checks have passed, so a refused feature leaves
// nothing in the store. Admin code 0 is accepted and leads to the root record.
bool PlanFeature(const SourceFeature& f, const BuildConfig& config,
                 const std::map<int32_t, uint32_t>& recordOfCode,
                 Reporter& report, PlannedFeatureStore& store,
                 PlannedFeature& out) {
  MapDataFeature map;
  std::string code = f.category;
  uint32_t column = 0;
  switch (f.layer) {
    case SourceLayer::kPoi:
      if (!CategoryOfCode(config, code, column)) {
        report.Add(f.line, "unknown category code \"" + code + "\"");
        return false;
      }
      map.group = QdxFormat::kGroupPoi;
      break;
    case SourceLayer::kRoad:
      // Roads and crossroads fall back to the configured code when the source gives none. A POI
      // has no fallback: its code must be known, because the lookup also yields its column.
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
  auto area = recordOfCode.find(f.adminCode);
  if (area == recordOfCode.end()) {
    report.Add(f.line, "admin code " + std::to_string(f.adminCode) +
                           " is not an area of the source");
    return false;
  }
  if (f.attributes.size() > kMaxSourceAttributes) {
    report.Add(f.line, "more than " + std::to_string(kMaxSourceAttributes) +
                           " attributes");
    return false;
  }
  if (f.points.size() > QdxFormat::kMaxPointsPerFeature) {
    report.Add(f.line, "more than 65535 points");
    return false;
  }
  out.layer = f.layer;
  out.column = column;
  out.area = area->second;
  out.hasRank = f.hasRank;
  out.rank = f.rank;
  out.line = f.line;
  map.cls = static_cast<uint8_t>(
      f.layer == SourceLayer::kPoi ? column
                                   : f.layer == SourceLayer::kRoad ? 1 : 0);
  map.points = f.points;
  if (!ConvertText(f.name, "name", config, f.line, report, map.name)) {
    return false;
  }
  // These two attributes come before those of the source. FindPlannedAttribute takes the first
  // match, so a source attribute with the same code cannot hide them.
  map.attributes.push_back({kAttributeKind, code, map.name});
  map.attributes.push_back(
      {kAttributeKind, kAdminCodeKey, std::to_string(f.adminCode)});
  for (const SourceAttribute& a : f.attributes) {
    for (char c : a.key) {
      // The range 0x21 to 0x7E leaves out the space and all control characters. The casts make
      // bytes above 0x7F compare as large values instead of negative ones.
      if (static_cast<unsigned char>(c) < 0x21 ||
          static_cast<unsigned char>(c) > 0x7E) {
        report.Add(f.line, "attribute key \"" + a.key +
                               "\" must be printable ASCII");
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
  out.record = store.Add(map);
  return true;
}

// Makes one feature for each area record except the root, with the area's level as its column. The
// level also indexes config.areaCodes, so it must be within that table. Names are taken as they
// are, since PlanAreas has already converted them.
void PlanAreaFeatures(const BuildConfig& config, IndexPlan& plan) {
  plan.areaFeatures.clear();
  for (uint32_t r = 1; r < plan.areas.size(); ++r) {
    const PlannedArea& a = plan.areas[r];
    PlannedFeature f;
    MapDataFeature map;
    f.column = static_cast<uint32_t>(a.level);
    f.area = r;
    map.name = a.name;
    map.group = QdxFormat::kGroupOther;
    // The single point is the middle of the area's box: corners (10, 20) and (12, 24) give (11,
    // 22).
    map.points.push_back({(a.southWest.lon + a.northEast.lon) / 2,
                            (a.southWest.lat + a.northEast.lat) / 2});
    map.attributes.push_back(
        {kAttributeKind, config.areaCodes[a.level], a.name});
    map.attributes.push_back(
        {kAttributeKind, kAdminCodeKey, std::to_string(a.code)});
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

void SortByColumnAndArea(std::vector<PlannedFeature>& features) {
  // Stability keeps source order among features of the same column and area. As areas are numbered
  // in pre-order, the features of an area and all its descendants lie next to each other within a
  // column.
  std::stable_sort(features.begin(), features.end(),
                   [](const PlannedFeature& a, const PlannedFeature& b) {
                     return a.column != b.column ? a.column < b.column
                                                 : a.area < b.area;
                   });
}

}  // namespace

// Answers false only in strict mode after a fault, and the plan is then incomplete. Otherwise
// faulty records are missing from the plan and listed in `issues`, and the answer is true.
bool PlanIndexSet(const SourceData& source, const BuildConfig& config,
                  bool strict, IndexPlan& plan,
                  std::vector<SourceIssue>& issues) {
  Reporter report(strict, issues);
  std::map<int32_t, uint32_t> recordOfCode;
  PlanAreas(source, config, report, plan, recordOfCode);
  plan.features.clear();
  plan.features.reserve(source.features.size());
  for (const SourceFeature& f : source.features) {
    if (report.Stop()) break;
    PlannedFeature p;
    if (PlanFeature(f, config, recordOfCode, report, plan.store, p)) {
      plan.features.push_back(std::move(p));
    }
  }
  if (report.Stop()) return false;
  SortByColumnAndArea(plan.features);
  PlanAreaFeatures(config, plan);
  SortByColumnAndArea(plan.areaFeatures);
  return true;
}

// Gives the first attribute whose code matches, and leaves `value` untouched when none does. The
// value is a view, so it must not be used after the text it points to is gone.
bool FindPlannedAttribute(const PlannedRecord& feature, const char* key,
                          std::string_view& value) {
  // The key "Pxxx" is a pattern for any type code, not a literal code; every other key is compared
  // without regard to ASCII case, so "pnm" also finds "PNM".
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
