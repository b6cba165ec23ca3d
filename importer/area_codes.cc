/*
 * Turns boundary relations into coded areas in two passes. The first goes by relation id, leaves
 * out what cannot be used and claims the codes given by tags; the second derives codes for the
 * areas still without one. Both passes claim from one set of used codes, so no two returned areas
 * share a code, and a boundary dropped on the way leaves a note instead of stopping the import.
 */
#include "importer/area_codes.h"

#include <algorithm>
#include <climits>
#include <set>

#include "importer/text_fit.h"

namespace Importer {

std::string Describe(const char* kind, int64_t id, const std::string& name) {
  std::string s = std::string(kind) + " " + std::to_string(id);
  if (!name.empty()) s += " (" + name + ")";
  return s;
}

namespace {

// A tag's code when it is a whole number the source accepts.
bool ParseCode(const std::string& text, int32_t& code) {
  // Ten digits are the length of 2147483647, and ten also keep v well inside 64 bits: 9999999999
  // is summed without overflow and then refused by the range test. Leading zeros count toward the
  // length.
  if (text.empty() || text.size() > 10) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > INT32_MAX) return false;
  code = static_cast<int32_t>(v);
  return true;
}

}  // namespace

std::vector<ImportedArea> AreasOfBoundaries(std::vector<BoundaryCandidate> boundaries,
                                            const ImportConfig& config,
                                            std::vector<std::string>& notes) {
  std::sort(boundaries.begin(), boundaries.end(),
            [](const BoundaryCandidate& a, const BoundaryCandidate& b) {
              return a.relationId < b.relationId;
            });
  std::vector<ImportedArea> areas;
  std::vector<bool> tagged;
  std::set<int32_t> used;
  for (BoundaryCandidate& b : boundaries) {
    const std::string what = Describe("boundary relation", b.relationId, b.name);
    auto level = config.areaLevels.find(b.adminLevel);
    if (level == config.areaLevels.end()) {
      notes.push_back(what + ": admin_level \"" + b.adminLevel +
                      "\" has no area level in the configuration: left out");
      continue;
    }
    if (b.name.empty()) {
      notes.push_back(what + ": no name: left out");
      continue;
    }
    // The build would leave out the area, and with it every feature in it:
    // they go to the area above instead.
    if (!FitsMapData(b.name, config.codePage)) {
      notes.push_back(what + ": its name cannot be written in code page " +
                      std::to_string(config.codePage) + " in 255 bytes: left out");
      continue;
    }
    ImportedArea a;
    a.relationId = b.relationId;
    a.level = level->second;
    a.name = b.name;
    // An English name that does not fit is dropped without a note, and the area stays.
    if (FitsMapData(b.english, config.codePage)) a.english = b.english;
    a.shape = std::move(b.shape);
    a.bounds = Envelope(a.shape);
    if (!InteriorPoint(a.shape, a.inside)) {
      notes.push_back(what + ": its rings enclose nothing: left out");
      continue;
    }
    int32_t code = 0;
    // The code is claimed only once it has parsed. If relations 5 and 9 both carry 100, 5 comes
    // first and keeps it, and 9 waits for a derived code.
    const bool hasCode = ParseCode(b.codeTag, code) && used.insert(code).second;
    if (!b.codeTag.empty() && !hasCode) {
      notes.push_back(what + ": code \"" + b.codeTag +
                      "\" is no number of 1 to 2147483647 or is taken: a derived code instead");
    }
    a.code = hasCode ? code : 0;
    tagged.push_back(hasCode);
    areas.push_back(std::move(a));
  }
  std::vector<ImportedArea> coded;
  // Derived codes wait until every tag has had its turn, so a tagged code wins even over a
  // relation of a smaller id.
  for (size_t i = 0; i < areas.size(); ++i) {
    if (!tagged[i]) {
      const int64_t derived = kDerivedCodeBase + areas[i].relationId;
      if (derived > INT32_MAX || !used.insert(static_cast<int32_t>(derived)).second) {
        notes.push_back(Describe("boundary relation", areas[i].relationId, areas[i].name) +
                        ": no code can be derived from its id: left out");
        continue;
      }
      areas[i].code = static_cast<int32_t>(derived);
    }
    coded.push_back(std::move(areas[i]));
  }
  return coded;
}

}  // namespace Importer
