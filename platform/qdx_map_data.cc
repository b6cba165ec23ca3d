// Opening and checking a map data file. Every count, offset and text of
// the file is checked here, once; the accessors then read without checks.
#include "platform/qdx_map_data.h"

#include <sys/mman.h>
#include <unistd.h>

#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <tuple>

#include "platform/code_page.h"
#include "platform/regular_file.h"

using namespace QdxFormat;

namespace {

// True when `count` records of `recordSize` bytes at `offset` lie inside a
// file of `size` bytes (64-bit sums: no wrap on a 32-bit target).
bool TableFits(uint32_t offset, uint32_t count, uint32_t recordSize, size_t size) {
  return uint64_t(offset) + uint64_t(count) * recordSize <= uint64_t(size);
}

// The files open now, by identity: the same file opened again shares its
// checked mapping.
using FileKey = std::tuple<uint64_t, uint64_t, uint64_t, int64_t, int64_t>;

FileKey KeyOf(const VnFile::RegularFile& f) {
  return FileKey(f.device, f.inode, f.size, f.modifiedSeconds, f.modifiedNanoseconds);
}

std::mutex& OpenFilesMutex() {
  static std::mutex m;
  return m;
}

std::map<FileKey, std::weak_ptr<const QdxMapData>>& OpenFiles() {
  static auto* files = new std::map<FileKey, std::weak_ptr<const QdxMapData>>;  // never freed:
  return *files;  // handles may outlive static destruction
}

// The last files opened stay open a while after their last handle: a
// search start lets go of one map data file and opens the other (areas
// and features) and then the first again.
std::shared_ptr<const QdxMapData>* RecentFiles() {
  static auto* recent = new std::shared_ptr<const QdxMapData>[2];  // never freed, as above
  return recent;
}

void KeepRecent(const std::shared_ptr<const QdxMapData>& data) {
  std::shared_ptr<const QdxMapData>* recent = RecentFiles();
  if (recent[0] == data) return;
  recent[1] = std::move(recent[0]);
  recent[0] = data;
}

// Records checked between two trims of the mapping.
constexpr uint32_t kTrimEvery = 1u << 15;

}  // namespace

std::shared_ptr<const QdxMapData> QdxMapData::Open(const char* path) {
  if (path == nullptr || *path == 0) return nullptr;
  VnFile::RegularFile st;
  if (!VnFile::OpenRegularFile(path, st)) return nullptr;
  const int fd = st.descriptor;
  if (st.size < kHeaderSize || st.size > 0xFFFFFFFFu || st.size > uint64_t(SIZE_MAX)) {
    ::close(fd);
    return nullptr;
  }
  const size_t size = static_cast<size_t>(st.size);
  std::lock_guard<std::mutex> lock(OpenFilesMutex());
  std::map<FileKey, std::weak_ptr<const QdxMapData>>* open = nullptr;
  try {
    open = &OpenFiles();
    auto known = open->find(KeyOf(st));
    if (known != open->end()) {
      if (std::shared_ptr<const QdxMapData> shared = known->second.lock()) {
        ::close(fd);
        shared->Trim();
        KeepRecent(shared);
        return shared;
      }
      open->erase(known);
    }
  } catch (...) {
    open = nullptr;  // no memory for the registry: open without sharing
  }
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return nullptr;

  std::shared_ptr<QdxMapData> data(new (std::nothrow) QdxMapData);
  if (data == nullptr) {
    ::munmap(mapped, size);
    return nullptr;
  }
  data->base_ = static_cast<const uint8_t*>(mapped);
  data->size_ = size;
  bool ok = false;
  try {
    ok = data->Validate();
  } catch (...) {
    ok = false;  // out of memory for the type name lists
  }
  data->Trim();
  if (!ok) return nullptr;
  if (open != nullptr) {
    try {
      for (auto i = open->begin(); i != open->end();)  // files closed since
        i = i->second.expired() ? open->erase(i) : std::next(i);
      (*open)[KeyOf(st)] = data;
      KeepRecent(data);
    } catch (...) {
      // Not shared: the next open checks the file again.
    }
  }
  return data;
}

void QdxMapData::Trim() const {
  if (base_ != nullptr) ::madvise(const_cast<uint8_t*>(base_), size_, MADV_DONTNEED);
}

QdxMapData::~QdxMapData() {
  if (base_ != nullptr) ::munmap(const_cast<uint8_t*>(base_), size_);
}

bool QdxMapData::ValidString(uint32_t offset, uint32_t maxLength) const {
  if (offset >= stringSize_) return false;
  const uint32_t room = stringSize_ - offset;
  const uint32_t window = room < maxLength + 1 ? room : maxLength + 1;
  return std::memchr(base_ + stringTable_ + offset, 0, window) != nullptr;
}

bool QdxMapData::Validate() {
  const uint8_t* h = base_;
  if (std::memcmp(h + kMagicAt, kMagic, 4) != 0) return false;
  if (Get32(h + kVersionAt) != kVersion) return false;
  codePage_ = Get32(h + kCodePageAt);
  if (!IsCodePageSupported(codePage_)) return false;
  stamp_ = Get32(h + kStampAt);
  featureCount_ = Get32(h + kFeatureCountAt);
  featureTable_ = Get32(h + kFeatureTableAt);
  attributeCount_ = Get32(h + kAttributeCountAt);
  attributeTable_ = Get32(h + kAttributeTableAt);
  pointCount_ = Get32(h + kPointCountAt);
  pointTable_ = Get32(h + kPointTableAt);
  const uint32_t typeNameCount = Get32(h + kTypeNameCountAt);
  const uint32_t typeNameTable = Get32(h + kTypeNameTableAt);
  areaCount_ = Get32(h + kAreaCountAt);
  areaTable_ = Get32(h + kAreaTableAt);
  columns_ = Get32(h + kGridColumnsAt);
  rows_ = Get32(h + kGridRowsAt);
  cellTable_ = Get32(h + kCellTableAt);
  memberCount_ = Get32(h + kCellMemberCountAt);
  memberTable_ = Get32(h + kCellMemberTableAt);
  stringTable_ = Get32(h + kStringTableAt);
  stringSize_ = Get32(h + kStringTableSizeAt);
  if (Get32(h + kReservedAt) != 0) return false;
  extentSw_ = {GetF64(h + kExtentAt), GetF64(h + kExtentAt + 8)};
  extentNe_ = {GetF64(h + kExtentAt + 16), GetF64(h + kExtentAt + 24)};

  // Every table inside the file.
  if (featureCount_ > kMaxFeatures) return false;
  if (columns_ < 1 || columns_ > kMaxGridSide || rows_ < 1 || rows_ > kMaxGridSide ||
      columns_ * rows_ > kMaxGridCells) {
    return false;
  }
  const uint32_t cells = columns_ * rows_;
  if (!TableFits(featureTable_, featureCount_, kFeatureRecordSize, size_) ||
      !TableFits(attributeTable_, attributeCount_, kAttributeRecordSize, size_) ||
      !TableFits(pointTable_, pointCount_, kPointRecordSize, size_) ||
      !TableFits(typeNameTable, typeNameCount, kTypeNameRecordSize, size_) ||
      !TableFits(areaTable_, areaCount_, kAreaRecordSize, size_) ||
      !TableFits(cellTable_, cells + 1, 4, size_) ||
      !TableFits(memberTable_, memberCount_, 4, size_) ||
      !TableFits(stringTable_, stringSize_, 1, size_)) {
    return false;
  }

  // Extent: two valid corners, south-west not beyond north-east.
  if (!ValidPoint(extentSw_.lon, extentSw_.lat) || !ValidPoint(extentNe_.lon, extentNe_.lat) ||
      extentSw_.lon > extentNe_.lon || extentSw_.lat > extentNe_.lat) {
    return false;
  }

  // Attributes: three texts each, within their lengths.
  for (uint32_t a = 0; a < attributeCount_; ++a) {
    if (a % kTrimEvery == kTrimEvery - 1) Trim();
    const uint8_t* r = base_ + attributeTable_ + size_t(a) * kAttributeRecordSize;
    if (!ValidString(Get32(r), kMaxKindLength) || !ValidString(Get32(r + 4), kMaxCodeLength) ||
        !ValidString(Get32(r + 8), kMaxValueLength)) {
      return false;
    }
  }

  // Points: valid positions inside the extent.
  for (uint32_t i = 0; i < pointCount_; ++i) {
    if (i % kTrimEvery == kTrimEvery - 1) Trim();
    const uint8_t* r = base_ + pointTable_ + size_t(i) * kPointRecordSize;
    const double lon = GetF64(r), lat = GetF64(r + 8);
    if (!ValidPoint(lon, lat) || lon < extentSw_.lon || lon > extentNe_.lon ||
        lat < extentSw_.lat || lat > extentNe_.lat) {
      return false;
    }
  }

  // Features: ranges inside the attribute and point tables, a name, a
  // known group.
  for (uint32_t f = 0; f < featureCount_; ++f) {
    if (f % kTrimEvery == kTrimEvery - 1) Trim();
    const uint8_t* r = FeatureRecord(f);
    const uint32_t firstAttr = Get32(r + kFeatureFirstAttributeAt);
    const uint32_t attrs = Get32(r + kFeatureAttributeCountAt);
    const uint32_t firstPoint = Get32(r + kFeatureFirstPointAt);
    const uint32_t points = Get32(r + kFeaturePointCountAt);
    if (attrs > kMaxAttributesPerFeature || uint64_t(firstAttr) + attrs > attributeCount_) {
      return false;
    }
    if (points > kMaxPointsPerFeature || uint64_t(firstPoint) + points > pointCount_) {
      return false;
    }
    if (!ValidString(Get32(r + kFeatureNameAt), kMaxNameLength)) return false;
    const uint8_t group = r[kFeatureGroupAt];
    if (group != kGroupPoi && group != kGroupRoad && group != kGroupOther) return false;
    if (group == kGroupPoi && r[kFeatureClassAt] >= kMaxPoiCategories) return false;
    if (r[22] != 0 || r[23] != 0) return false;
  }

  // Type names: group 0 or 1, non-empty, within the counts.
  for (uint32_t i = 0; i < typeNameCount; ++i) {
    const uint8_t* r = base_ + typeNameTable + size_t(i) * kTypeNameRecordSize;
    const uint32_t group = Get32(r), name = Get32(r + 4);
    if (group > 1 || !ValidString(name, kMaxTypeNameLength) || *String(name) == 0) return false;
    const uint32_t limit = group == 0 ? kMaxPoiCategories : kMaxRoadTypeNames;
    if (typeNames_[group].size() >= limit) return false;
    typeNames_[group].push_back(name);
  }

  // Areas: a code other than 0 (the root) and -1 (none), valid bounds.
  for (uint32_t i = 0; i < areaCount_; ++i) {
    const Area a = AreaAt(i);
    const uint8_t* r = base_ + areaTable_ + size_t(i) * kAreaRecordSize;
    if (a.code == 0 || a.code == -1 || Get32(r + 4) != 0) return false;
    if (!ValidPoint(a.southWest.lon, a.southWest.lat) ||
        !ValidPoint(a.northEast.lon, a.northEast.lat) || a.southWest.lon > a.northEast.lon ||
        a.southWest.lat > a.northEast.lat) {
      return false;
    }
  }

  // Grid: cell starts rise to the member count; every feature with points
  // is listed once, in the cell of its first point; no other feature is.
  if (CellStart(0) != 0 || CellStart(cells) != memberCount_) return false;
  std::vector<uint8_t> seen(featureCount_, 0);
  for (uint32_t cell = 0; cell < cells; ++cell) {
    const uint32_t begin = CellStart(cell), end = CellStart(cell + 1);
    if (begin > end) return false;
    if (cell % 256 == 255) Trim();
    for (uint32_t i = begin; i < end; ++i) {
      const uint32_t f = Member(i);
      if (f >= featureCount_ || seen[f] || PointCount(f) == 0) return false;
      seen[f] = 1;
      const tagLonLat p = Point(f, 0);
      const uint32_t c = CellOf(p.lon, extentSw_.lon, extentNe_.lon, columns_);
      const uint32_t row = CellOf(p.lat, extentSw_.lat, extentNe_.lat, rows_);
      if (row * columns_ + c != cell) return false;
    }
  }
  for (uint32_t f = 0; f < featureCount_; ++f) {
    if (!seen[f] && PointCount(f) != 0) return false;
  }
  return true;
}

bool QdxMapData::FeatureIndex(const _QDX_FEATURE_ID& id, uint32_t& index) const {
  if (id.word[0] < 0 || uint32_t(id.word[1]) != stamp_ || id.word[2] != 0 || id.word[3] != 0) {
    return false;
  }
  if (uint32_t(id.word[0]) >= featureCount_) return false;
  index = uint32_t(id.word[0]);
  return true;
}

uint32_t QdxMapData::AttributeCount(uint32_t f) const {
  return Get32(FeatureRecord(f) + kFeatureAttributeCountAt);
}

bool QdxMapData::Attribute(uint32_t f, uint32_t n, const char*& kind, const char*& code,
                           const char*& value) const {
  const uint8_t* r = FeatureRecord(f);
  if (n >= Get32(r + kFeatureAttributeCountAt)) return false;
  const uint32_t a = Get32(r + kFeatureFirstAttributeAt) + n;
  const uint8_t* ar = base_ + attributeTable_ + size_t(a) * kAttributeRecordSize;
  kind = String(Get32(ar));
  code = String(Get32(ar + 4));
  value = String(Get32(ar + 8));
  return true;
}

uint32_t QdxMapData::PointCount(uint32_t f) const {
  return Get32(FeatureRecord(f) + kFeaturePointCountAt);
}

tagLonLat QdxMapData::Point(uint32_t f, uint32_t i) const {
  const uint32_t p = Get32(FeatureRecord(f) + kFeatureFirstPointAt) + i;
  const uint8_t* r = base_ + pointTable_ + size_t(p) * kPointRecordSize;
  return tagLonLat{GetF64(r), GetF64(r + 8)};
}

const char* QdxMapData::Name(uint32_t f) const {
  return String(Get32(FeatureRecord(f) + kFeatureNameAt));
}

uint8_t QdxMapData::Group(uint32_t f) const { return FeatureRecord(f)[kFeatureGroupAt]; }

uint8_t QdxMapData::Class(uint32_t f) const { return FeatureRecord(f)[kFeatureClassAt]; }

uint32_t QdxMapData::TypeNameCount(uint32_t group) const {
  return group < 2 ? static_cast<uint32_t>(typeNames_[group].size()) : 0;
}

const char* QdxMapData::TypeName(uint32_t group, uint32_t i) const {
  if (group >= 2 || i >= typeNames_[group].size()) return nullptr;
  return String(typeNames_[group][i]);
}

QdxMapData::Area QdxMapData::AreaAt(uint32_t i) const {
  const uint8_t* r = base_ + areaTable_ + size_t(i) * kAreaRecordSize;
  Area a;
  a.code = static_cast<int32_t>(Get32(r));
  a.southWest = {GetF64(r + 8), GetF64(r + 16)};
  a.northEast = {GetF64(r + 24), GetF64(r + 32)};
  return a;
}
