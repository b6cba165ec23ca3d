#include "indexer/area_data_writer.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "area/area_data_format.h"
#include "indexer/file_encoding.h"
#include "indexer/key_directory_writer.h"
#include "mapdata/data_set.h"
#include "mapdata/little_endian.h"

using VnBase::Status;

namespace Indexer {

namespace {

using Query::Internal::AreaRecord;

constexpr uint32_t kMaxDescendants = 0xFFFF;

// The input indexes in file order (pre-order from the root), or empty when
// the input is not one tree.
std::vector<int32_t> PreOrder(const std::vector<AreaEntry>& areas) {
  const int32_t n = static_cast<int32_t>(areas.size());
  if (areas.empty() || areas.size() > INT32_MAX) return {};
  std::vector<std::vector<int32_t>> children(areas.size());
  int32_t root = -1;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t p = areas[i].parent;
    if (p == -1) {
      if (root != -1) return {};
      root = i;
    } else if (p < 0 || p >= n || p == i) {
      return {};
    } else {
      children[p].push_back(i);
    }
  }
  if (root == -1) return {};
  std::vector<int32_t> order;
  std::vector<int32_t> stack{root};
  while (!stack.empty()) {
    const int32_t a = stack.back();
    stack.pop_back();
    order.push_back(a);
    for (auto c = children[a].rbegin(); c != children[a].rend(); ++c) {
      stack.push_back(*c);
    }
  }
  // Areas on a cycle are never reached from the root.
  if (order.size() != areas.size()) return {};
  return order;
}

std::string Decimal(int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(code));
  return text;
}

std::string WithoutTrailingZeros(std::string s) {
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

// Keys of `area` under `parent` (null for the root): its own codes and
// extra keys into `fixed`, its fragment under the parent into `fragment`.
void KeysOf(const AreaEntry& area, const AreaEntry* parent, std::vector<std::string>* fixed,
            std::string* fragment) {
  fixed->clear();
  fragment->clear();
  if (area.code != 0) fixed->push_back(Decimal(area.code));
  if (area.code > 0) {
    const std::string shortCode = WithoutTrailingZeros((*fixed)[0]);
    if (shortCode != (*fixed)[0]) fixed->push_back(shortCode);
    if (parent != nullptr && parent->code > 0) {
      const std::string parentCode = WithoutTrailingZeros(Decimal(parent->code));
      if (!parentCode.empty() && shortCode.size() > parentCode.size() &&
          shortCode.compare(0, parentCode.size(), parentCode) == 0) {
        *fragment = shortCode.substr(parentCode.size());
      }
    }
  }
  fixed->insert(fixed->end(), area.extraKeys.begin(), area.extraKeys.end());
}

void AddRecord(std::vector<uint32_t>& list, uint32_t record) {
  // Records come in ascending order; one key may repeat for an area.
  if (list.empty() || list.back() != record) list.push_back(record);
}

// A fragment ("05" for every fifth district of a city) repeats under many
// parents in national data. A key that would name more than a value holds
// keeps the areas whose own code or extra key it is and drops the
// fragments: a code followed by such a fragment is then not found, while
// every full code still is. Codes or extra keys alone naming too many
// areas refuse the tree.
bool CollectKeys(const std::vector<AreaEntry>& areas, const std::vector<int32_t>& order,
                 std::map<std::string, std::vector<uint32_t>>* keys) {
  std::map<std::string, std::vector<uint32_t>> fixedLists, fragmentLists;
  std::vector<std::string> fixed;
  std::string fragment;
  for (uint32_t record = 0; record < order.size(); ++record) {
    const AreaEntry& area = areas[order[record]];
    const AreaEntry* parent = area.parent >= 0 ? &areas[area.parent] : nullptr;
    KeysOf(area, parent, &fixed, &fragment);
    for (const std::string& key : fixed) {
      if (key.empty()) return false;
      std::vector<uint32_t>& list = fixedLists[key];
      AddRecord(list, record);
      if (list.size() > Query::Internal::kMaxAreasPerCode) return false;
    }
    if (!fragment.empty()) AddRecord(fragmentLists[fragment], record);
  }
  *keys = fixedLists;
  for (const auto& f : fragmentLists) {
    std::vector<uint32_t>& list = (*keys)[f.first];
    std::vector<uint32_t> merged;
    std::set_union(list.begin(), list.end(), f.second.begin(), f.second.end(),
                   std::back_inserter(merged));
    if (merged.size() <= Query::Internal::kMaxAreasPerCode) list = merged;
    if (list.empty()) keys->erase(f.first);
  }
  return true;
}

}  // namespace

std::map<std::string, std::vector<uint32_t>> AreaCodeKeys(const std::vector<AreaEntry>& areas) {
  std::map<std::string, std::vector<uint32_t>> keys;
  const std::vector<int32_t> order = PreOrder(areas);
  if (order.empty() || !CollectKeys(areas, order, &keys)) keys.clear();
  return keys;
}

bool EncodeAreaData(const std::vector<AreaEntry>& areas, std::string* out) {
  out->clear();
  const std::vector<int32_t> order = PreOrder(areas);
  if (order.empty()) return false;
  const uint32_t n = static_cast<uint32_t>(order.size());

  std::vector<uint32_t> recordOf(areas.size());
  for (uint32_t r = 0; r < n; ++r) recordOf[order[r]] = r;

  // Subtree sizes from the last record back: each record's subtree ends
  // where its last child's does.
  std::vector<uint64_t> descendants(n, 0);
  std::vector<uint32_t> childCount(n, 0);
  for (uint32_t r = n; r-- > 1;) {
    const uint32_t p = recordOf[areas[order[r]].parent];
    descendants[p] += descendants[r] + 1;
    ++childCount[p];
  }
  if (descendants[0] > kMaxDescendants) return false;

  // First section: each record's names, NUL-terminated, then an empty one.
  std::string names;
  std::vector<uint32_t> nameOffset(n);
  for (uint32_t r = 0; r < n; ++r) {
    nameOffset[r] = static_cast<uint32_t>(names.size());
    for (const std::string& name : areas[order[r]].names) {
      if (name.find('\0') != std::string::npos) return false;
      names += name;
      names += '\0';
    }
    names += '\0';
  }

  std::map<std::string, std::vector<uint32_t>> keys;
  if (!CollectKeys(areas, order, &keys)) return false;
  std::map<std::string, std::string> values;
  for (const auto& k : keys) {
    std::string& value = values[k.first];
    for (uint32_t record : k.second) {
      uint8_t bytes[Query::Internal::kAreaIndexSize];
      Query::Utility::EncodeU32(record, bytes);
      value.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
  }
  std::string directory;
  if (!EncodeKeyDirectory(values, &directory)) return false;

  const uint64_t tableSize = static_cast<uint64_t>(n) * Query::Internal::kAreaRecordSize;
  const uint64_t total =
      Query::Utility::kDataSetHeaderSize + tableSize + names.size() + directory.size();
  if (total > kMaxFileSize) return false;

  Query::Utility::DataSetHeader header;
  header.recordCount = n;
  header.recordTableOffset = Query::Utility::kDataSetHeaderSize;
  header.firstSectionOffset = header.recordTableOffset + static_cast<uint32_t>(tableSize);
  header.firstSectionLength = static_cast<uint32_t>(names.size());
  header.secondSectionOffset = header.firstSectionOffset + header.firstSectionLength;
  header.secondSectionLength = static_cast<uint32_t>(directory.size());

  out->resize(static_cast<size_t>(header.firstSectionOffset));
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&(*out)[0]);
  Query::Utility::EncodeDataSetHeader(header, bytes);
  for (uint32_t r = 0; r < n; ++r) {
    const AreaEntry& area = areas[order[r]];
    AreaRecord record;
    record.parent = r == 0 ? -1 : static_cast<int32_t>(recordOf[area.parent]);
    record.descendantCount = static_cast<uint16_t>(descendants[r]);
    record.childCount = static_cast<uint16_t>(childCount[r]);
    record.code = area.code;
    record.level = area.level;
    record.nameOffset = nameOffset[r];
    Query::Internal::EncodeAreaRecord(
        record, bytes + header.recordTableOffset + r * Query::Internal::kAreaRecordSize);
  }
  out->append(names);
  out->append(directory);
  return true;
}

WriteResult WriteAreaData(const std::string& path, const std::vector<AreaEntry>& areas) {
  std::string bytes;
  if (!EncodeAreaData(areas, &bytes)) {
    return WriteFailure(Status::LimitExceeded("the area tree does not fit the area data format"));
  }
  return WriteWholeFile(path, bytes);
}

}  // namespace Indexer
