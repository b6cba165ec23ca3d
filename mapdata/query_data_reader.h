// Query::QueryDataReader: the feature attribute reader of one keypad query. It
// turns name ids into the map data's feature IDs through the index's feature
// index file (FileFormat::kFeatureIndex, docs/formats/feature_index.md), reads
// named attributes and first points through a map file set, and answers which
// name ids an area row and a category mask allow.
//
// Life cycle: closed after construction and after Close(). Usable once
// OpenFeatureIndex succeeded and the owner pointed `mapFiles` at an open
// map file set (the keypad query points it at the set it holds). The
// feature index file is read through the index block cache
// (mapdata/file_block_cache.h): its 32-byte header on open, one 16-byte
// feature ID, mask or row per request, so that the neighbouring name ids
// of a result page cost one block read.
//
// Attribute search: attribute numbers 0 to 99 are read one by one through
// mapFiles->ReadOneAttribute until the first that does not exist. An
// attribute matches a name when its code equals the name ignoring ASCII
// letter case, or when the name is exactly "Pxxx" and the code is a type
// code ("P" and three decimal digits). Only the first match counts.
// The codes and values read stay for the next search of the same feature
// (a result record asks for six or seven attributes of one feature), so
// each attribute of it is read once: the cache holds one feature, at most
// kMaxAttributes entries of kAttributeCodeSize + kAttributeValueSize bytes
// (32 KB), and is dropped when another feature is asked for, on Close and
// OpenFeatureIndex, when mapFiles changes, and when the map file set opens
// or lets go of its map data (MapFileSet::Generation).
//
// Failure values: attribute reads answer -1 (string variants false with an
// empty string) for a null argument, a closed reader or null `mapFiles`, an
// unresolvable name id, a missing attribute or a value that does not fit.
// FeatureRanges answers false with an empty list. The ranges it answers
// are clipped to the name ids [0, feature count) when they are read, so a
// damaged range can make no loop over a list run longer than that count.
//
// Threads: a reader is used by one thread at a time (its callers hold
// their result container's lock). The map file set serialises the calls
// into the map data libraries.
#ifndef VN_MAPDATA_QUERY_DATA_READER_H_
#define VN_MAPDATA_QUERY_DATA_READER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "mapdata/attribute_source.h"
#include "mapdata/data_reader.h"
#include "mapdata/feature_index_format.h"
#include "mapdata/feature_range_list.h"
#include "mapdata/map_file_set.h"
#include "platform/qdx_types.h"

namespace Query {

class QueryDataReader : public Internal::AttributeSource {
 public:
  // Attribute numbers an attribute search tries: 0 to 99.
  static constexpr int32_t kMaxAttributes = 100;
  // Length limit of the string variants: they read into 301 bytes and
  // deliver values shorter than 300 characters.
  static constexpr uint32_t kStringLimit = 300;

  QueryDataReader() = default;
  ~QueryDataReader() override;
  QueryDataReader(const QueryDataReader&) = delete;
  QueryDataReader& operator=(const QueryDataReader&) = delete;

  // Closes the feature index file and empties the cache, then opens `path`
  // and reads its header. Leaves the file closed and the header zero when
  // the file cannot be opened, is shorter than the header (corrupt at the
  // file's size) or declares 2^31 features or more (corrupt at the count).
  // `mapFiles` is not touched.
  VnBase::Status OpenFeatureIndex(const char* path);
  // Empties the cache, closes the feature index file, sets mapFiles null.
  void Close();
  bool IsOpen() const { return isOpen; }

  // Slot 1: the header's feature count; 0 while closed.
  int32_t FeatureCount() override;
  // Slot 2: see the interface. Answers the value's length; -1 also when
  // that length is bufferSize or more (later attributes are not tried).
  int32_t ReadAttribute(uint32_t nameId, const char* attributeName, char* buffer,
                        uint32_t bufferSize) override;
  // Slot 3: negative row: the single range [0, featureCount) (empty for no
  // features), whatever the mask. Otherwise the row's ranges of the columns
  // that mask `mask` selects (negative: every column), sorted and merged;
  // empty or reversed entries are left out. False, with an empty list,
  // when closed or mapFiles is null, for a row or mask out of range, more
  // than 1024 columns, or an unreadable mask or row.
  bool FeatureRanges(int32_t row, int32_t mask, Internal::FeatureRangeList& rangeList) override;
  // Slot 4: ReadAttribute for a feature given by its feature ID.
  virtual int32_t ReadAttributeById(const _QDX_FEATURE_ID& featureId, const char* attributeName,
                                    char* buffer, uint32_t bufferSize);

  // The feature ID of `nameId`: from the one-entry cache when it holds that
  // name id (even after mapFiles was cleared), else read from the feature
  // ID table, which needs mapFiles set and the file open. False, leaving
  // `featureId` untouched, for a name id not below FeatureCount() or an
  // unreadable entry.
  bool FeatureId(uint32_t nameId, _QDX_FEATURE_ID& featureId);
  // The first point of the feature of `nameId`, in degrees. False,
  // outputs untouched, when mapFiles is null or either step fails.
  bool FeaturePosition(uint32_t nameId, double& longitude, double& latitude);
  // `value` is emptied, then receives the attribute's value when it is
  // shorter than kStringLimit characters.
  bool ReadAttributeString(uint32_t nameId, const char* attributeName, std::string& value);
  bool ReadAttributeByIdString(const _QDX_FEATURE_ID& featureId, const char* attributeName,
                               std::string& value);
  // The feature's first type-code attribute: its code (four characters and
  // the terminator) into `code` (5 bytes; may be null) and its value into
  // `name`. False, `code` and `name` untouched, when there is none among
  // the first 100 attributes or mapFiles is null.
  bool FindTypeCode(const _QDX_FEATURE_ID& featureId, char* code, std::string& name);

  // The map file set in use; not owned; set and cleared by the owner.
  MapFileSet* mapFiles = nullptr;

 private:
  void CloseFile();
  // The attribute search: the first attribute matching `attributeName`
  // (null: the first type code); its code and value into the buffers.
  bool FindAttribute(const _QDX_FEATURE_ID& featureId, const char* attributeName,
                     char (&code)[kAttributeCodeSize], char (&value)[kAttributeValueSize]);

  // The attributes of one feature as far as a search has read them.
  struct CachedAttribute {
    char code[kAttributeCodeSize];
    char value[kAttributeValueSize];
  };
  struct AttributeCache {
    const MapFileSet* set = nullptr;  // null: holds nothing
    uint64_t generation = 0;
    _QDX_FEATURE_ID featureId{};
    std::vector<CachedAttribute> read;  // attributes 0 .. read.size() - 1
    bool complete = false;              // the attribute after the last read does not exist
  };
  // Makes the cache the one of `featureId` in the current map data,
  // emptying it when it held another.
  void UseAttributeCache(const _QDX_FEATURE_ID& featureId);
  // Attribute `n` of the cached feature, read now when it is not cached
  // yet; null when it does not exist (or cannot be read).
  const CachedAttribute* CachedAttributeAt(int32_t n, CachedAttribute& scratch);

  AttributeCache attributes;

  // The feature index file.
  bool isOpen = false;
  FeatureIndexFormat::Header header{};
  Utility::FileDataReader file;
  // One-entry cache of the last feature ID looked up.
  int32_t cachedNameId = -1;
  _QDX_FEATURE_ID cachedFeatureId{};
};

}  // namespace Query

#endif  // VN_MAPDATA_QUERY_DATA_READER_H_
