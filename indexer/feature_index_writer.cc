/*
 * Turns features tagged with a column and an area into name ids, such that the features of one
 * column within one area's subtree have consecutive ids. It numbers the area tree in preorder,
 * sorts the features by column and that number, and finds each row's range in a column by two
 * binary searches over the sorted keys. EncodeFeatureIndex refuses bad input before it builds any
 * bytes, and WriteFeatureIndex hands the finished bytes to the disk in one piece.
 */
#include "indexer/feature_index_writer.h"

#include <algorithm>
#include <numeric>

#include "indexer/file_encoding.h"
#include "mapdata/feature_index_format.h"

using VnBase::Status;

namespace Indexer {

using namespace Query::FeatureIndexFormat;

namespace {

// Preorder numbering of the area tree: areas r's subtree holds the
// positions first[r] .. end[r] - 1. False when the parents form a cycle or
// name a row that does not exist.
bool NumberAreas(const std::vector<int32_t>& parent, std::vector<uint32_t>& first,
                 std::vector<uint32_t>& end) {
  const size_t rows = parent.size();
  std::vector<std::vector<uint32_t>> children(rows);
  std::vector<uint32_t> roots;
  for (size_t r = 0; r < rows; ++r) {
    if (parent[r] == -1) {
      roots.push_back(static_cast<uint32_t>(r));
    } else if (parent[r] < 0 || size_t(parent[r]) >= rows) {
      return false;
    } else {
      children[parent[r]].push_back(static_cast<uint32_t>(r));
    }
  }
  first.assign(rows, 0);
  end.assign(rows, 0);
  uint32_t next = 0;
  // Iterative walk: (row, index of the next child to visit).
  std::vector<std::pair<uint32_t, size_t>> stack;
  for (uint32_t root : roots) {
    first[root] = next++;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      // `top` must not be used after the push_back below, which may move the stack's storage; the
      // child index is therefore advanced before it.
      auto& top = stack.back();
      if (top.second < children[top.first].size()) {
        const uint32_t child = children[top.first][top.second++];
        first[child] = next++;
        stack.push_back({child, 0});
      } else {
        // All descendants are numbered by now, so `next` is one past the subtree. A root 0 with
        // children 1 and 2 gets first 0, 1, 2 and end 3, 2, 3.
        end[top.first] = next;
        stack.pop_back();
      }
    }
  }
  return next == rows;  // rows on a cycle are never reached
}

}  // namespace

bool EncodeFeatureIndex(const FeatureIndexInput& input, std::string* out,
                        std::vector<uint32_t>* nameIds) {
  const uint32_t columns = input.columnCount;
  const size_t rows = input.areaParent.size();
  const size_t count = input.features.size();
  if (columns > kMaxColumns || count > kMaxIndexedFeatures || rows > 0xFFFFFFFFu) return false;
  for (const FeatureIndexFeature& f : input.features) {
    // The area is checked here because the sort key later uses it as an index into `first`.
    if (f.column >= columns || f.area >= rows || QdxIsNoFeature(f.featureId)) return false;
  }
  for (const std::vector<uint32_t>& mask : input.masks) {
    for (uint32_t c : mask) {
      if (c >= columns) return false;
    }
  }
  std::vector<uint32_t> first, end;
  if (!NumberAreas(input.areaParent, first, end)) return false;
  // Sizes are summed in 64 bits so that they cannot wrap before the comparison with kMaxFileSize;
  // the 32-bit table offsets below rest on that comparison.
  const uint64_t rangeBytes = uint64_t(rows) * columns * kRangeEntrySize;
  const uint64_t maskBytes = uint64_t(input.masks.size()) * MaskBytes(columns);
  const uint64_t total = kHeaderSize + uint64_t(count) * kFeatureIdSize + rangeBytes + maskBytes;
  if (total > kMaxFileSize) return false;

  // Name id order: column, then area preorder, then input order.
  std::vector<uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  auto key = [&](uint32_t i) {
    // The column fills the upper half, so it outweighs any area position: column 2 at position 5
    // gives 0x200000005.
    return uint64_t(input.features[i].column) << 32 | first[input.features[i].area];
  };
  // Must be stable: features of the same column and area have equal keys and are to keep their
  // input order.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
  std::vector<uint64_t> sortedKeys(count);
  for (size_t k = 0; k < count; ++k) sortedKeys[k] = key(order[k]);

  Header h{};
  h.rowCount = static_cast<uint32_t>(rows);
  h.columnCount = columns;
  h.maskCount = static_cast<uint32_t>(input.masks.size());
  h.featureCount = static_cast<uint32_t>(count);
  h.featureIdTableOffset = kHeaderSize;
  h.rangeTableOffset = kHeaderSize + static_cast<uint32_t>(count) * kFeatureIdSize;
  h.maskTableOffset = h.rangeTableOffset + static_cast<uint32_t>(rangeBytes);

  std::string file(kHeaderSize, '\0');
  EncodeHeader(h, reinterpret_cast<uint8_t*>(&file[0]));
  for (uint32_t i : order) {
    for (int w = 0; w < 4; ++w)
      AppendU32(file, static_cast<uint32_t>(input.features[i].featureId.word[w]));
  }
  for (size_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      // Position range of the row's subtree, shifted into column c. If column 0 holds features at
      // positions 0, 1, 1 and 2, a row with first 1 and end 2 gets the ids [1, 3). When nothing
      // lies in between, both searches stop at the same place and the range is empty.
      const uint64_t lo = uint64_t(c) << 32 | first[r];
      const uint64_t hi = uint64_t(c) << 32 | end[r];
      AppendU32(file,
                static_cast<uint32_t>(std::lower_bound(sortedKeys.begin(), sortedKeys.end(), lo) -
                                      sortedKeys.begin()));
      AppendU32(file,
                static_cast<uint32_t>(std::lower_bound(sortedKeys.begin(), sortedKeys.end(), hi) -
                                      sortedKeys.begin()));
    }
  }
  for (const std::vector<uint32_t>& mask : input.masks) {
    std::string bits(MaskBytes(columns), '\0');
    // Column c is bit c % 8 of byte c / 8, lowest bit first: column 10 sets bit 2 of byte 1. A
    // column listed twice does no harm.
    for (uint32_t c : mask) bits[c / 8] = static_cast<char>(bits[c / 8] | 1 << (c % 8));
    file += bits;
  }

  if (nameIds != nullptr) {
    nameIds->assign(count, 0);
    // `order` maps id to input feature; the caller wants the inverse.
    for (size_t k = 0; k < count; ++k) (*nameIds)[order[k]] = static_cast<uint32_t>(k);
  }
  // Replaced only now, so a refusal leaves the caller's string as it was.
  out->swap(file);
  return true;
}

WriteResult WriteFeatureIndex(const std::string& path, const FeatureIndexInput& input,
                              std::vector<uint32_t>* nameIds) {
  std::string bytes;
  std::vector<uint32_t> ids;
  // The ids go to a local vector first, so the caller's `nameIds` changes only when the file was
  // written as well.
  if (!EncodeFeatureIndex(input, &bytes, &ids)) {
    return WriteFailure(Status::LimitExceeded("the features do not fit the feature index format"));
  }
  WriteResult r = WriteWholeFile(path, bytes);
  if (r.ok() && nameIds != nullptr) nameIds->swap(ids);
  return r;
}

}  // namespace Indexer
