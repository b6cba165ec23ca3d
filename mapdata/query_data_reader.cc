/*
 * Resolves name ids to feature IDs through the index file, then finds attributes or a first point
 * of that feature through the map file set. The attribute readers all end in FindAttribute, which
 * walks a one-feature cache and extends it in attribute number order. FeatureRanges takes a
 * separate path: it reads only the index file's mask and range tables, yet still answers false
 * without a map file set. Table offsets come from the header that OpenFeatureIndex decodes, so
 * lookups by name id or row need that call first, unless the name id is still cached.
 */
#include "mapdata/query_data_reader.h"

#include <cstring>
#include <new>
#include <string>

using VnBase::Status;

namespace Query {

using namespace FeatureIndexFormat;

namespace {

// Table positions are summed in 64 bits and compared with this before they are narrowed for the
// file calls. A table at FFFFFFF0 with entry 1 of 16 bytes gives 100000000, which is refused
// instead of wrapping to offset 0.
constexpr uint64_t kLargestOffset = 0xFFFFFFFFu;

// The tests run left to right and stop at the first mismatch, so a shorter code is not read past
// its terminator: "P12" fails at code[3], and code[4] is not looked at.
bool IsTypeCode(const char* code) {
  return code[0] == 'P' && code[1] >= '0' && code[1] <= '9' && code[2] >= '0' && code[2] <= '9' &&
         code[3] >= '0' && code[3] <= '9' && code[4] == 0;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(const char* a, const char* b) {
  // Only the end of `a` needs a test: if `b` ends first, its terminator differs from the letter in
  // `a` and stops the loop.
  for (; *a != 0 && Upper(*a) == Upper(*b); ++a, ++b) {
  }
  return *a == 0 && *b == 0;
}

bool Matches(const char* attributeName, const char* code) {
  if (attributeName == nullptr) return IsTypeCode(code);
  return SameIgnoringCase(code, attributeName) ||
         (std::strcmp(attributeName, "Pxxx") == 0 && IsTypeCode(code));
}

}  // namespace

QueryDataReader::~QueryDataReader() { Close(); }

// Zeroing the header makes FeatureCount answer 0 while closed. The caches and mapFiles stay as
// they are, so callers that change files reset the caches themselves.
void QueryDataReader::CloseFile() {
  isOpen = false;
  file.Close();
  header = Header{};
}

Status QueryDataReader::OpenFeatureIndex(const char* path) {
  CloseFile();
  // FeatureId answers from this cache before it looks at isOpen, so an entry left here would give
  // out an ID of the previous file.
  cachedNameId = -1;
  attributes = AttributeCache{};
  VN_RETURN_IF_FAILED(file.OpenThroughCache(path));
  // Offset 0, 32 bytes: rowCount, columnCount, -, maskCount, maskTableOffset,
  // featureCount, featureIdTableOffset, rangeTableOffset.
  uint8_t raw[kHeaderSize];
  if (file.Size() < kHeaderSize) {
    // Taken before CloseFile so that the status reports the size of the file that was rejected.
    const uint32_t size = file.Size();
    CloseFile();
    return Status::CorruptAt(path, size,
                             "header shorter than " + std::to_string(kHeaderSize) + " bytes");
  }
  if (!file.ReadAdvance(file.position, raw, kHeaderSize)) {
    CloseFile();
    return Status::IoError("header cannot be read").In(path);
  }
  header = DecodeHeader(raw);
  // Name ids and counts are answered as signed 32-bit numbers.
  if (header.featureCount > 0x7FFFFFFFu) {
    CloseFile();
    return Status::CorruptAt(path, kFeatureCountAt, "2^31 features or more");
  }
  // Set last, so that every failure return above leaves the reader closed.
  isOpen = true;
  return Status();
}

void QueryDataReader::Close() {
  cachedNameId = -1;
  attributes = AttributeCache{};
  CloseFile();
  mapFiles = nullptr;
}

int32_t QueryDataReader::FeatureCount() { return static_cast<int32_t>(header.featureCount); }

bool QueryDataReader::FeatureId(uint32_t nameId, _QDX_FEATURE_ID& featureId) {
  // The sign test keeps the empty marker -1 from matching name id FFFFFFFF after the cast.
  if (cachedNameId >= 0 && static_cast<uint32_t>(cachedNameId) == nameId) {
    featureId = cachedFeatureId;
    return true;
  }
  if (mapFiles == nullptr || !isOpen || nameId >= header.featureCount) return false;
  // Entry nameId of the feature ID table: 16 bytes at featureIdTableOffset + 16 * nameId.
  const uint64_t at = uint64_t(header.featureIdTableOffset) + uint64_t(kFeatureIdSize) * nameId;
  if (at > kLargestOffset) return false;
  uint8_t raw[kFeatureIdSize];
  if (!file.ReadAdvance(static_cast<uint32_t>(at), raw, kFeatureIdSize)) return false;
  _QDX_FEATURE_ID id;
  for (int w = 0; w < 4; ++w) id.word[w] = static_cast<int32_t>(Get32(raw + 4 * w));
  // The cache changes only after a successful read; a failed lookup keeps the previous pair, which
  // still belongs together.
  cachedNameId = static_cast<int32_t>(nameId);  // below featureCount < 2^31
  cachedFeatureId = id;
  featureId = id;
  return true;
}

void QueryDataReader::UseAttributeCache(const _QDX_FEATURE_ID& featureId) {
  // Read before any attribute is. If the map data is reopened during the search, the number stored
  // here is outdated and the next search empties the cache.
  const uint64_t generation = mapFiles->Generation();
  if (attributes.set == mapFiles && attributes.generation == generation &&
      std::memcmp(&attributes.featureId, &featureId, sizeof featureId) == 0) {
    return;
  }
  attributes.set = mapFiles;
  attributes.generation = generation;
  attributes.featureId = featureId;
  attributes.read.clear();
  attributes.complete = false;
}

// The result points into the cache or at `scratch`, and is good only until the next call, which
// may grow the vector or overwrite `scratch`.
const QueryDataReader::CachedAttribute* QueryDataReader::CachedAttributeAt(
    int32_t n, CachedAttribute& scratch) {
  const size_t at = static_cast<size_t>(n);
  if (at < attributes.read.size()) return &attributes.read[at];
  if (attributes.complete) return nullptr;
  char kind[kAttributeKindSize];
  scratch.code[0] = 0;
  scratch.value[0] = 0;
  if (!mapFiles->ReadOneAttribute(attributes.featureId, n, kind, scratch.code, scratch.value)) {
    // The end is recorded only when `n` directly follows the cached entries. If attribute 3 could
    // not be kept and 4 does not exist, read.size() is still 3; marking the cache complete would
    // hide attribute 3 from later searches.
    attributes.complete = at == attributes.read.size();
    return nullptr;
  }
  // Terminate defensively: the buffers are the library's full sizes.
  scratch.code[kAttributeCodeSize - 1] = 0;
  scratch.value[kAttributeValueSize - 1] = 0;
  // An entry's index is its attribute number, so nothing is appended after a gap.
  if (at == attributes.read.size()) {
    try {
      attributes.read.push_back(scratch);
    } catch (const std::bad_alloc&) {
      // Not kept: the next search of this feature reads it again.
    }
  }
  return &scratch;
}

bool QueryDataReader::FindAttribute(const _QDX_FEATURE_ID& featureId, const char* attributeName,
                                    char (&code)[kAttributeCodeSize],
                                    char (&value)[kAttributeValueSize]) {
  if (mapFiles == nullptr) return false;
  UseAttributeCache(featureId);
  CachedAttribute scratch;
  for (int32_t n = 0; n < kMaxAttributes; ++n) {
    const CachedAttribute* a = CachedAttributeAt(n, scratch);
    if (a == nullptr) return false;
    if (Matches(attributeName, a->code)) {
      std::memcpy(code, a->code, sizeof code);
      std::memcpy(value, a->value, std::strlen(a->value) + 1);
      return true;
    }
  }
  return false;
}

int32_t QueryDataReader::ReadAttributeById(const _QDX_FEATURE_ID& featureId,
                                           const char* attributeName, char* buffer,
                                           uint32_t bufferSize) {
  // A null name is refused here because FindAttribute would take it as a request for the first
  // type code.
  if (attributeName == nullptr || buffer == nullptr || bufferSize == 0 || mapFiles == nullptr) {
    return -1;
  }
  char code[kAttributeCodeSize], value[kAttributeValueSize];
  if (!FindAttribute(featureId, attributeName, code, value)) return -1;
  const size_t length = std::strlen(value);
  // The terminator needs a byte too: a value of 5 characters is refused for a buffer of 5 and fits
  // one of 6.
  if (length >= bufferSize) return -1;
  std::memcpy(buffer, value, length + 1);
  return static_cast<int32_t>(length);
}

int32_t QueryDataReader::ReadAttribute(uint32_t nameId, const char* attributeName, char* buffer,
                                       uint32_t bufferSize) {
  if (attributeName == nullptr || buffer == nullptr || bufferSize == 0 || mapFiles == nullptr) {
    return -1;
  }
  _QDX_FEATURE_ID id;
  if (!FeatureId(nameId, id)) return -1;
  return ReadAttributeById(id, attributeName, buffer, bufferSize);
}

bool QueryDataReader::ReadAttributeString(uint32_t nameId, const char* attributeName,
                                          std::string& value) {
  value.clear();
  char buffer[kAttributeValueSize];
  const int32_t n = ReadAttribute(nameId, attributeName, buffer, kStringLimit);
  if (n < 0) return false;
  value.assign(buffer, static_cast<size_t>(n));
  return true;
}

bool QueryDataReader::ReadAttributeByIdString(const _QDX_FEATURE_ID& featureId,
                                              const char* attributeName, std::string& value) {
  value.clear();
  char buffer[kAttributeValueSize];
  const int32_t n = ReadAttributeById(featureId, attributeName, buffer, kStringLimit);
  if (n < 0) return false;
  value.assign(buffer, static_cast<size_t>(n));
  return true;
}

bool QueryDataReader::FindTypeCode(const _QDX_FEATURE_ID& featureId, char* code,
                                   std::string& name) {
  char found[kAttributeCodeSize], value[kAttributeValueSize];
  if (!FindAttribute(featureId, nullptr, found, value)) return false;
  // Five bytes are the whole code: a match on a null name has passed IsTypeCode, which requires
  // the terminator at index 4.
  if (code != nullptr) std::memcpy(code, found, 5);
  name.assign(value);
  return true;
}

bool QueryDataReader::FeaturePosition(uint32_t nameId, double& longitude, double& latitude) {
  if (mapFiles == nullptr) return false;
  _QDX_FEATURE_ID id;
  if (!FeatureId(nameId, id)) return false;
  tagLonLat point;
  if (!mapFiles->FirstPoint(id, point)) return false;
  longitude = point.lon;
  latitude = point.lat;
  return true;
}

bool QueryDataReader::FeatureRanges(int32_t row, int32_t mask,
                                    Internal::FeatureRangeList& rangeList) {
  rangeList.Clear();
  if (mapFiles == nullptr || !isOpen) return false;
  if (row < 0) {
    if (header.featureCount == 0) return true;
    const Internal::FeatureRange all{0, static_cast<int32_t>(header.featureCount)};
    return rangeList.AssignRanges(&all, 1);
  }
  if (static_cast<uint32_t>(row) >= header.rowCount) return false;
  // The column limit bounds the row read on both paths, masked or not.
  const uint32_t columns = header.columnCount;
  if (columns > kMaxColumns) return false;

  // Filled only when a mask is given; the loop below tests everyColumn first and so does not read
  // it otherwise.
  uint8_t selected[kMaxMaskBytes];
  const bool everyColumn = mask < 0;
  if (!everyColumn) {
    if (static_cast<uint32_t>(mask) >= header.maskCount) return false;
    // Mask m: ceil(columnCount / 8) bytes at maskTableOffset + m * that.
    const uint32_t maskBytes = MaskBytes(columns);
    // With 10 columns a mask takes 2 bytes, so mask 3 starts 6 bytes into the table.
    const uint64_t at = uint64_t(header.maskTableOffset) + uint64_t(maskBytes) * uint32_t(mask);
    if (at > kLargestOffset || !file.Read(static_cast<uint32_t>(at), selected, maskBytes)) {
      return false;
    }
  }
  // Row r: columnCount entries of 8 bytes at rangeTableOffset + 8 * columnCount * r.
  // The raw row is read into the pair array itself and decoded in place:
  // pair n is written only after entry c >= n has been decoded.
  Internal::FeatureRange pairs[kMaxColumns];
  uint8_t* entries = reinterpret_cast<uint8_t*>(pairs);
  static_assert(sizeof pairs == kMaxColumns * kRangeEntrySize, "one pair per entry");
  const uint32_t rowBytes = columns * kRangeEntrySize;
  // With 10 columns a row takes 80 bytes, so row 2 starts 160 bytes into the table.
  const uint64_t at = uint64_t(header.rangeTableOffset) + uint64_t(rowBytes) * uint32_t(row);
  if (at > kLargestOffset || !file.Read(static_cast<uint32_t>(at), entries, rowBytes)) {
    return false;
  }
  const int32_t featureLimit =
      static_cast<int32_t>(header.featureCount);  // < 2^31: checked on open
  uint32_t n = 0;
  for (uint32_t c = 0; c < columns; ++c) {
    // Both halves are copied out before anything is stored: while no column has been skipped,
    // pairs[n] occupies the very bytes of entry c.
    const Internal::FeatureRange r{static_cast<int32_t>(Get32(entries + 8 * c)),
                                   static_cast<int32_t>(Get32(entries + 8 * c + 4))};
    // Bit c: byte c / 8, bit c % 8, least significant first.
    if (!everyColumn && (selected[c / 8] >> (c % 8) & 1) == 0) continue;
    // Clipped to the name ids once, here: a hostile range far below 0 or
    // past the count would make every listing loop step through ids that
    // do not exist.
    const int32_t start = r.start > 0 ? r.start : 0;
    // With 100 features, -5 to 20 becomes 0 to 20 and 90 to 400 becomes 90 to 100, while 100 to
    // 120 becomes empty and is dropped.
    const int32_t end = r.end < featureLimit ? r.end : featureLimit;
    if (start < end) pairs[n++] = Internal::FeatureRange{start, end};
  }
  if (!rangeList.AssignRanges(pairs, n)) {
    rangeList.Clear();
    return false;
  }
  return true;
}

}  // namespace Query
