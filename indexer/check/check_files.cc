// Checks of the area data, map data, feature index and rank files.
#include <cstring>

#include "area/area_code_lookup.h"
#include "area/area_data_format.h"
#include "indexer/check/check_files.h"
#include "mapdata/data_set.h"
#include "mapdata/feature_index_format.h"
#include "platform/qdx_files.h"
#include "platform/qdx_format.h"
#include "platform/qdx_map_data_check.h"

using VnBase::Status;

namespace Indexer {

namespace fid = Query::FeatureIndexFormat;

// The tree is rebuilt from the parent fields first, and the stored counts are compared with it
// afterwards. `areas` is filled on the way, so it may be used only after an ok status.
Status CheckAreaFile(const CheckedFile& f, const std::string& dir, CheckedAreas& areas) {
  const std::string& n = f.name;
  uint32_t count = 0, table = 0, firstOffset = 0, firstLength = 0, dirOffset = 0, dirLength = 0;
  VN_RETURN_IF_FAILED(f.U32(0, "header", count));
  VN_RETURN_IF_FAILED(f.U32(4, "header", table));
  VN_RETURN_IF_FAILED(f.Need(0, Query::Utility::kDataSetHeaderSize, "header"));
  if (count == 0) return Fault(n, 0, "no area records (the root is missing)");
  // The size is computed in 64 bits, so a huge count cannot wrap to a small table that would pass.
  // The pointer reads of DecodeAreaRecord below rely on this check, as does the allocation of one
  // counter per record.
  VN_RETURN_IF_FAILED(
      f.Need(table, uint64_t{count} * Query::Internal::kAreaRecordSize, "record table"));
  VN_RETURN_IF_FAILED(f.U32(8, "header", firstOffset));
  VN_RETURN_IF_FAILED(f.U32(12, "header", firstLength));
  VN_RETURN_IF_FAILED(f.Need(firstOffset, firstLength, "first section"));
  VN_RETURN_IF_FAILED(f.U32(16, "header", dirOffset));
  VN_RETURN_IF_FAILED(f.U32(20, "header", dirLength));
  areas = CheckedAreas();
  std::vector<uint32_t> children(count, 0);
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t at = table + uint64_t{i} * Query::Internal::kAreaRecordSize;
    Query::Internal::AreaRecord r =
        Query::Internal::DecodeAreaRecord(reinterpret_cast<const uint8_t*>(f.bytes.data()) + at);
    // Record 0 needs a negative parent, any other record a parent with a smaller number. That
    // makes r.parent a valid index into `children` and lets the backward loop below finish a
    // subtree before adding it to its parent.
    if (i == 0 ? r.parent >= 0 : r.parent < 0 || static_cast<uint32_t>(r.parent) >= i) {
      return Fault(n, at,
                   "record " + std::to_string(i) + ": parent " + std::to_string(r.parent) +
                       " breaks the depth-first order");
    }
    areas.parent.push_back(i == 0 ? -1 : r.parent);
    if (i > 0) ++children[r.parent];
  }
  areas.descendants.assign(count, 0);
  // Going backwards, a record's own count is complete when it is added to its parent. With parents
  // -1, 0, 1, 0: record 3 gives record 0 one, record 2 gives record 1 one, record 1 gives record 0
  // two more, so record 0 ends with 3.
  for (uint32_t i = count; i-- > 1;) {
    areas.descendants[areas.parent[i]] += areas.descendants[i] + 1;
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t at = table + uint64_t{i} * Query::Internal::kAreaRecordSize;
    Query::Internal::AreaRecord r =
        Query::Internal::DecodeAreaRecord(reinterpret_cast<const uint8_t*>(f.bytes.data()) + at);
    // The child count covers direct children only, the descendant count the whole subtree: in the
    // example above record 0 must state 2 and 3.
    if (r.descendantCount != areas.descendants[i] || r.childCount != children[i]) {
      return Fault(
          n, at + 4,
          "record " + std::to_string(i) + ": descendant or child count differs from the tree");
    }
    // A subtree must be contiguous: the parent's subtree holds the record.
    if (i > 0 && i > areas.parent[i] + areas.descendants[areas.parent[i]]) {
      return Fault(n, at, "record " + std::to_string(i) + " lies outside its parent's subtree");
    }
  }
  VN_RETURN_IF_FAILED(WalkKeyDirectory(
      f, dirOffset, dirLength, [&](const std::string& key, uint64_t at, uint32_t len) {
        // A code's value is a list of 4-byte record numbers, so one code may name several records.
        if (len % 4 != 0) {
          return Fault(
              n, at,
              "code \"" + key + "\": value length " + std::to_string(len) + " is no multiple of 4");
        }
        for (uint32_t k = 0; k < len; k += 4) {
          uint32_t record = 0;
          VN_RETURN_IF_FAILED(f.U32(at + k, "code value", record));
          if (record >= count) {
            return Fault(n, at + k, "code \"" + key + "\" names a record that does not exist");
          }
        }
        return Status();
      }));
  // Every code must lead to its own record, as the search looks it up.
  Query::Utility::DataSet set;
  // The file is loaded a second time, as a DataSet, because FindAreaByCode works on that and not
  // on the bytes in `f`.
  if (!set.Load((dir + "/" + n).c_str()).ok()) return Fault(n, 0, "does not load");
  for (uint32_t i = 1; i < count; ++i) {
    uint64_t at = table + uint64_t{i} * Query::Internal::kAreaRecordSize;
    uint32_t value = 0;
    VN_RETURN_IF_FAILED(f.U32(at + 8, "record", value));
    int32_t code = static_cast<int32_t>(value);
    // A code of 0 is not looked up; the root is left out too, as the loop begins at 1.
    if (code == 0) continue;
    int32_t found = Query::Internal::FindAreaByCode(set, std::to_string(code).c_str());
    // The lookup answers a single record, so two records with the same nonzero code cannot both
    // pass.
    if (found != static_cast<int32_t>(i)) {
      return Fault(
          n, at + 8,
          "area code " + std::to_string(code) + " does not resolve to record " + std::to_string(i));
    }
  }
  return Status();
}

Status CheckMapFile(const std::string& dir, const std::string& name, uint32_t& features,
                    uint32_t& stamp) {
  CheckedFile f;
  VN_RETURN_IF_FAILED(LoadCheckedFile(dir, name, f));
  QDX_FILES* files = QdxFilesCreate();
  // The library is used only to learn whether it accepts the file; the checks below work on the
  // bytes in `f`. A failed create counts as a refusal.
  int opened = files ? QdxFilesOpen(files, (dir + "/" + name).c_str(), 1) : -1;
  QdxFilesDestroy(files);
  if (opened < 0) return Fault(name, 0, "the map file library refuses the file");
  // The open checks the header; a search checks each record as it reads
  // it. Here every record is checked before a search meets one.
  if (!QdxCheckMapData(f.bytes.data(), f.bytes.size())) {
    return Fault(name, 0, "a record, text or grid cell breaks the map data format");
  }
  VN_RETURN_IF_FAILED(f.U32(QdxFormat::kFeatureCountAt, "header", features));
  return f.U32(QdxFormat::kStampAt, "header", stamp);
}

Status CheckFeatureIndex(const CheckedFile& f, const CheckedAreas& areas, uint32_t mapFeatures,
                         uint32_t stamp, CheckedFeatures& features) {
  const std::string& n = f.name;
  VN_RETURN_IF_FAILED(f.Need(0, fid::kHeaderSize, "header"));
  fid::Header h = fid::DecodeHeader(reinterpret_cast<const uint8_t*>(f.bytes.data()));
  // Row r of the range table belongs to area record r, and the nesting check below indexes
  // areas.parent by row, so the two counts must agree.
  if (h.rowCount != areas.parent.size()) {
    return Fault(n, fid::kRowCountAt,
                 "row count " + std::to_string(h.rowCount) + " is not the area count " +
                     std::to_string(areas.parent.size()));
  }
  if (h.columnCount == 0 || h.columnCount > fid::kMaxColumns) {
    return Fault(n, fid::kColumnCountAt, "column count out of range");
  }
  uint32_t maskBytes = fid::MaskBytes(h.columnCount);
  VN_RETURN_IF_FAILED(f.Need(h.featureIdTableOffset, uint64_t{h.featureCount} * fid::kFeatureIdSize,
                             "feature ID table"));
  VN_RETURN_IF_FAILED(f.Need(h.rangeTableOffset,
                             uint64_t{h.rowCount} * h.columnCount * fid::kRangeEntrySize,
                             "range table"));
  VN_RETURN_IF_FAILED(f.Need(h.maskTableOffset, uint64_t{h.maskCount} * maskBytes, "mask table"));
  for (uint32_t i = 0; i < h.featureCount; ++i) {
    uint64_t at = h.featureIdTableOffset + uint64_t{i} * fid::kFeatureIdSize;
    // The table lies inside the file (above): these reads cannot fail.
    uint32_t id = 0, idStamp = 0, zero0 = 0, zero1 = 0;
    VN_RETURN_IF_FAILED(f.U32(at, "feature ID", id));
    VN_RETURN_IF_FAILED(f.U32(at + 4, "feature ID", idStamp));
    VN_RETURN_IF_FAILED(f.U32(at + 8, "", zero0));
    VN_RETURN_IF_FAILED(f.U32(at + 12, "", zero1));
    // The stamp ties each feature ID to this very map file: an ID written for other map data fails
    // even when its number is in range.
    if (id >= mapFeatures || idStamp != stamp || zero0 != 0 || zero1 != 0) {
      return Fault(n, at, "name id " + std::to_string(i) + ": no feature of the map data");
    }
  }
  auto range = [&](uint32_t row, uint32_t column, uint64_t& at, std::pair<int32_t, int32_t>& v) {
    // The table is stored row by row: with 3 columns, row 2 column 1 is entry 2 * 3 + 1 = 7.
    at = h.rangeTableOffset + (uint64_t{row} * h.columnCount + column) * fid::kRangeEntrySize;
    uint32_t first = 0, second = 0;
    VN_RETURN_IF_FAILED(f.U32(at, "range", first));
    VN_RETURN_IF_FAILED(f.U32(at + 4, "range", second));
    v = std::make_pair(static_cast<int32_t>(first), static_cast<int32_t>(second));
    return Status();
  };
  for (uint32_t r = 0; r < h.rowCount; ++r) {
    for (uint32_t c = 0; c < h.columnCount; ++c) {
      uint64_t at = 0, parentAt = 0;
      std::pair<int32_t, int32_t> v, p;
      VN_RETURN_IF_FAILED(range(r, c, at, v));
      // A range is half-open, so its end may equal the name count. Values of 2^31 or more arrive
      // as negative numbers: a negative start fails the first test, a negative end the second, so
      // the unsigned cast in the third sees no negative value.
      if (v.first < 0 || v.first > v.second || static_cast<uint32_t>(v.second) > h.featureCount) {
        return Fault(n, at,
                     "range of row " + std::to_string(r) + " column " + std::to_string(c) +
                         " is not inside the name ids");
      }
      // An empty range may stand anywhere. The parent's row has a smaller number, so its range was
      // checked in an earlier turn. Under a parent range of 10 to 50, a child's 20 to 50 passes
      // and 20 to 51 does not.
      if (r > 0 && v.first < v.second) {
        VN_RETURN_IF_FAILED(range(static_cast<uint32_t>(areas.parent[r]), c, parentAt, p));
        if (v.first < p.first || v.second > p.second) {
          return Fault(n, at,
                       "range of row " + std::to_string(r) + " column " + std::to_string(c) +
                           " is not inside its parent area's range");
        }
      }
    }
  }
  for (uint32_t m = 0; m < h.maskCount; ++m) {
    uint64_t at = h.maskTableOffset + uint64_t{m} * maskBytes;
    // Bits are numbered from the lowest of each byte. With 10 columns in a mask of 2 bytes, bits
    // 10 to 15 must be clear, which are bits 2 to 7 of the second byte.
    for (uint32_t c = h.columnCount; c < maskBytes * 8; ++c) {
      if ((f.U8(at + c / 8) >> (c % 8)) & 1) {
        return Fault(n, at + c / 8,
                     "mask " + std::to_string(m) + " selects a column beyond the last");
      }
    }
  }
  // The second value is the number of masks, not the range table's column count.
  features = {h.featureCount, h.maskCount};
  return Status();
}

Status CheckRankFile(const CheckedFile& f, uint32_t features) {
  if (f.size() != uint64_t{features} * 4) {
    // The fault is placed at the end of a short file or at the first surplus byte of a long one:
    // 10 names need 40 bytes, so 36 bytes fault at 36 and 44 bytes at 40.
    return Fault(f.name, f.size() < uint64_t{features} * 4 ? f.size() : uint64_t{features} * 4,
                 "holds " + std::to_string(f.size()) + " bytes; " + std::to_string(features) +
                     " names need " + std::to_string(uint64_t{features} * 4));
  }
  return Status();
}

}  // namespace Indexer
