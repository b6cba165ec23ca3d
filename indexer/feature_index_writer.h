// Writer of feature index files (FileFormat::kFeatureIndex,
// docs/formats/feature_index.md).
//
// From features that each carry a category column and an area row, the
// writer assigns the name ids, so that every area row and column is one
// half-open range of them, and writes the feature ID table, the range
// table and the mask table.
//
// Name ids: the features are ordered by column, then by the preorder
// position of their area in the area tree (roots and children in row
// order), keeping the input order within an area; name id k is position k.
// The range of row r and column c covers the features of column c whose
// area is r or lies below r; an empty range is written [x, x) at the place
// where such features would be.
//
// Refusals (false, nothing written): more than 1024 columns; a feature
// whose column or area is out of range or whose feature ID is the "no
// feature" ID; more than 2^24 features; a parent row out of range or a
// cycle among parents; a mask column out of range; a file of 4 GiB or more.
// Plain functions of their arguments: any thread.
#ifndef VN_INDEXER_FEATURE_INDEX_WRITER_H_
#define VN_INDEXER_FEATURE_INDEX_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "indexer/write_result.h"
#include "platform/qdx_types.h"

namespace Indexer {

struct FeatureIndexFeature {
  _QDX_FEATURE_ID featureId;  // the map data's ID, stored unchanged
  uint32_t column;            // category column
  uint32_t area;              // area row (area index)
};

struct FeatureIndexInput {
  uint32_t columnCount = 0;
  // Parent row of each area row, -1 for a top row; the row count is its size.
  std::vector<int32_t> areaParent;
  std::vector<FeatureIndexFeature> features;
  // Mask m selects these columns (mask number = category).
  std::vector<std::vector<uint32_t>> masks;
};

// Largest number of features (name ids 0 to 2^24 - 1).
constexpr uint32_t kMaxIndexedFeatures = 1u << 24;

// The file's bytes in `out` (replaced) and, when `nameIds` is not null,
// the name id given to each input feature, in input order. False, both
// untouched, on refusal.
bool EncodeFeatureIndex(const FeatureIndexInput& input, std::string* out,
                        std::vector<uint32_t>* nameIds = nullptr);

// Encodes and writes to `path`; fails on refusal or a write error.
WriteResult WriteFeatureIndex(const std::string& path, const FeatureIndexInput& input,
                              std::vector<uint32_t>* nameIds = nullptr);

}  // namespace Indexer

#endif  // VN_INDEXER_FEATURE_INDEX_WRITER_H_
