// The manifest's queries, each a list made once from the rows.
#include "indexset/index_set_manifest.h"

#include <set>

namespace Query {
namespace {

// Copies the name of each row that keep accepts, walking the rows from first to last, so the
// resulting list is in manifest order.
template <typename Keep>
std::vector<std::string> NamesOf(Keep keep) {
  std::vector<std::string> names;
  for (const IndexFileRow& row : kIndexSetManifest) {
    if (keep(row)) names.push_back(row.name);
  }
  return names;
}

}  // namespace

const std::vector<std::string>& EveryIndexFileName() {
  // Made on the first call; the language makes concurrent first calls wait for it. Later calls
  // return the same list, so callers may hold the reference.
  static const std::vector<std::string> names = NamesOf([](const IndexFileRow&) { return true; });
  return names;
}

const std::vector<std::string>& OptionalIndexFileNames() {
  static const std::vector<std::string> names =
      NamesOf([](const IndexFileRow& row) { return row.optional; });
  return names;
}

const std::vector<std::string>& GroupFileNames(FileGroup group) {
  // The first call makes all three lists, whichever group it asks for. This one gets 46 of the 53
  // names, the optional files included.
  static const std::vector<std::string> none =
      NamesOf([](const IndexFileRow& row) { return row.group == FileGroup::kNone; });
  static const std::vector<std::string> fullPinyin =
      NamesOf([](const IndexFileRow& row) { return row.group == FileGroup::kFullPinyin; });
  static const std::vector<std::string> areaNames =
      NamesOf([](const IndexFileRow& row) { return row.group == FileGroup::kAreaNames; });
  switch (group) {
    case FileGroup::kFullPinyin:
      return fullPinyin;
    case FileGroup::kAreaNames:
      return areaNames;
    default:
      return none;
  }
}

bool IsIndexSetFile(const std::string& name) {
  // The match is exact and on the bare name: "PY.pad" is found, "py.pad" and "data/PY.pad" are
  // not.
  static const std::set<std::string> every(EveryIndexFileName().begin(),
                                           EveryIndexFileName().end());
  return every.count(name) != 0;
}

}  // namespace Query
