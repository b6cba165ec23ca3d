// Opening a map data file and reading its records, each checked as it is
// decoded, so that no read leaves the file or its tables whatever the file
// holds now.
#include "platform/qdx_map_data.h"

#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <tuple>

#include "platform/regular_file.h"

using namespace QdxFormat;

namespace {

// The files open now, by identity: the same file opened again shares its
// open file and its cached blocks.
using FileKey = std::tuple<uint64_t, uint64_t, uint64_t, int64_t, int64_t>;

// Size and modification time are part of the identity, so a file rewritten on the same inode with
// a new size or time gets another key and is opened afresh instead of being answered from the old
// entry.
FileKey KeyOf(const VnFile::RegularFile& f) {
  return FileKey(f.device, f.inode, f.size, f.modifiedSeconds, f.modifiedNanoseconds);
}

// Guards both the registry and the recent slots. Open holds it for every use of either; OpenFiles
// and KeepRecent take no lock themselves, so call them only with it held.
std::mutex& OpenFilesMutex() {
  static std::mutex m;
  return m;
}

// The pointers are weak, so an entry does not keep its file open. An entry can therefore outlive
// its map data: lock() then gives null, and Open drops it.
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

// Slot 0 is the latest file, slot 1 the one before. Opening A, B, A leaves [A, -], [B, A], [A, B],
// so both stay open. The early return matters: without it, opening A twice would fill both slots
// with A and let go of B. Overwriting slot 1 may destroy the last owner of a file right here, with
// the mutex held, so the destructor must not take that mutex.
void KeepRecent(const std::shared_ptr<const QdxMapData>& data) {
  std::shared_ptr<const QdxMapData>* recent = RecentFiles();
  if (recent[0] == data) return;
  recent[1] = std::move(recent[0]);
  recent[0] = data;
}

}  // namespace

std::shared_ptr<const QdxMapData> QdxMapData::Open(const char* path) {
  if (path == nullptr || *path == 0) return nullptr;
  VnFile::RegularFile st;
  if (!VnFile::OpenRegularFile(path, st)) return nullptr;
  // The descriptor belongs to this function until it is stored in fd_ below. The returns before
  // that point close it; the later ones leave it to the destructor.
  const int fd = st.descriptor;
  // The smallest size lets the header be read whole. The largest matches the header's table
  // offsets, which are 32-bit.
  if (st.size < kHeaderSize || st.size > 0xFFFFFFFFu) {
    ::close(fd);
    return nullptr;
  }
  // Held from the lookup through the header check to the registration. Two threads opening the
  // same file at once therefore cannot both miss it and end up with two separate copies.
  std::lock_guard<std::mutex> lock(OpenFilesMutex());
  std::map<FileKey, std::weak_ptr<const QdxMapData>>* open = nullptr;
  try {
    open = &OpenFiles();
    auto known = open->find(KeyOf(st));
    if (known != open->end()) {
      // The file is open already, so the descriptor just made is a spare and is closed. A null
      // result means that the last owner has gone: the dead entry is erased and the file is opened
      // anew.
      if (std::shared_ptr<const QdxMapData> shared = known->second.lock()) {
        ::close(fd);
        KeepRecent(shared);
        return shared;
      }
      open->erase(known);
    }
  } catch (...) {
    open = nullptr;  // no memory for the registry: open without sharing
  }

  // The constructor is private, so std::make_shared cannot be used here.
  std::shared_ptr<QdxMapData> data(new (std::nothrow) QdxMapData);
  if (data == nullptr) {
    ::close(fd);
    return nullptr;
  }
  // From here on, dropping `data` closes the descriptor, which is why the failure return below has
  // no close of its own.
  data->fd_ = fd;
  data->file_ = QdxBlockCache::NewFileNumber();
  data->size_ = st.size;
  bool ok = false;
  try {
    ok = data->ReadHeaderAndTypeNames();
  } catch (...) {
    ok = false;  // out of memory for the type names
  }
  if (!ok) return nullptr;
  // Registered only after the header check, so a file that failed it is never shared. The sweep of
  // expired entries keeps the registry from growing with each different file ever opened.
  if (open != nullptr) {
    try {
      for (auto i = open->begin(); i != open->end();)  // files closed since
        i = i->second.expired() ? open->erase(i) : std::next(i);
      (*open)[KeyOf(st)] = data;
      KeepRecent(data);
    } catch (...) {
      // Not shared: the next open reads the header again.
    }
  }
  return data;
}

// The cached blocks go with the file number they are stored under, and the descriptor is closed
// after them.
QdxMapData::~QdxMapData() {
  QdxBlockCache::Forget(file_);
  if (fd_ >= 0) ::close(fd_);
}

// ParseHeader comes first because it proves that the tables lie inside the file; the reads after
// it rely on the offsets and counts in h_.
bool QdxMapData::ReadHeaderAndTypeNames() {
  uint8_t header[kHeaderSize];
  if (!Read(0, header, kHeaderSize)) return false;
  if (!QdxRecords::ParseHeader(header, size_, h_)) return false;

  // The first and last cell starts; the others are checked as the cells
  // are visited.
  uint8_t start[4];
  // The cell table has one entry more than there are cells, the last being the end of the last
  // cell. With 6 cells there are 7 entries, and the closing one is at cellTable + 24.
  if (!Read(h_.cellTable, start, 4) || Get32(start) != 0) return false;
  if (!Read(h_.cellTable + uint64_t(h_.cells()) * 4, start, 4) || Get32(start) != h_.memberCount) {
    return false;
  }

  // Type names: group 0 or 1, non-empty, within the counts.
  for (uint32_t i = 0; i < h_.typeNameCount; ++i) {
    uint8_t r[kTypeNameRecordSize];
    if (!Read(h_.typeNameTable + uint64_t(i) * kTypeNameRecordSize, r, sizeof r)) return false;
    const uint32_t group = Get32(r), name = Get32(r + 4);
    if (group > 1) return false;
    char text[kMaxTypeNameLength + 1];
    if (!ReadText(name, kMaxTypeNameLength, text) || text[0] == 0) return false;
    // The header's type name count is bounded only by the file size. These limits end the loop
    // early, so a huge count cannot fill memory with names.
    const uint32_t limit = group == 0 ? kMaxPoiCategories : kMaxRoadTypeNames;
    if (typeNames_[group].size() >= limit) return false;
    typeNames_[group].emplace_back(text);
  }
  return true;
}

// The window is cut at the end of the string table, so the read cannot run into whatever follows
// it. It is 0 for an offset outside the table, and then nothing is read.
bool QdxMapData::ReadText(QdxBlockCache::Batch& batch, uint32_t offset, uint32_t maxLength,
                          char* out) const {
  const uint32_t window = QdxRecords::TextWindow(h_, offset, maxLength);
  return window != 0 && batch.ReadText(file_, fd_, uint64_t(h_.stringTable) + offset, window, out);
}

// An ID holds the feature number in word 0, the file's stamp in word 1 and zeros in the other two.
// With 6 features, number 5 is accepted and 6 is refused. `index` is left alone on failure.
bool QdxMapData::FeatureIndex(const _QDX_FEATURE_ID& id, uint32_t& index) const {
  if (id.word[0] < 0 || uint32_t(id.word[1]) != h_.stamp || id.word[2] != 0 || id.word[3] != 0) {
    return false;
  }
  if (uint32_t(id.word[0]) >= h_.featureCount) return false;
  index = uint32_t(id.word[0]);
  return true;
}

bool QdxMapData::ReadFeature(uint32_t f, Feature& out) const {
  if (f >= h_.featureCount) return false;
  uint8_t r[kFeatureRecordSize];
  if (!Read(h_.featureTable + uint64_t(f) * kFeatureRecordSize, r, sizeof r)) return false;
  return QdxRecords::DecodeFeature(r, h_, out);
}

// The texts go into local buffers first and are copied out only when all three have been read, so
// a failure leaves the caller's buffers untouched.
bool QdxMapData::ReadAttribute(const Feature& feature, uint32_t n, char* kind, char* code,
                               char* value) const {
  if (n >= feature.attributeCount) return false;
  const uint32_t a = feature.firstAttribute + n;  // inside the table: checked on decoding
  uint8_t r[kAttributeRecordSize];
  char k[kKindSize], c[kCodeSize], v[kValueSize];
  {
    QdxBlockCache::Batch batch;  // the record and its three texts
    // The chain stops at the first failure, so the text offsets are taken from `r` only once the
    // record has been read.
    if (!batch.Read(file_, fd_, h_.attributeTable + uint64_t(a) * kAttributeRecordSize, r,
                    sizeof r) ||
        !ReadText(batch, Get32(r), kMaxKindLength, k) ||
        !ReadText(batch, Get32(r + 4), kMaxCodeLength, c) ||
        !ReadText(batch, Get32(r + 8), kMaxValueLength, v)) {
      return false;
    }
  }
  if (kind != nullptr) std::memcpy(kind, k, std::strlen(k) + 1);
  if (code != nullptr) std::memcpy(code, c, std::strlen(c) + 1);
  if (value != nullptr) std::memcpy(value, v, std::strlen(v) + 1);
  return true;
}

bool QdxMapData::ReadPoint(const Feature& feature, uint32_t i, tagLonLat& out) const {
  if (i >= feature.pointCount) return false;
  uint8_t r[kPointRecordSize];
  const uint64_t at = h_.pointTable + (uint64_t(feature.firstPoint) + i) * kPointRecordSize;
  return Read(at, r, sizeof r) && QdxRecords::DecodePoint(r, h_, out);
}

// Reads up to 256 points at a time through a fixed stack buffer: 600 points take reads of 256, 256
// and 88. On failure `out` may be partly filled, so the caller must not use it.
bool QdxMapData::ReadPoints(const Feature& feature, tagLonLat* out) const {
  constexpr uint32_t kChunk = 256;
  uint8_t bytes[kChunk * kPointRecordSize];
  for (uint32_t i = 0; i < feature.pointCount; i += kChunk) {
    const uint32_t n = feature.pointCount - i < kChunk ? feature.pointCount - i : kChunk;
    const uint64_t at = h_.pointTable + (uint64_t(feature.firstPoint) + i) * kPointRecordSize;
    if (!Read(at, bytes, size_t(n) * kPointRecordSize)) return false;
    for (uint32_t k = 0; k < n; ++k) {
      if (!QdxRecords::DecodePoint(bytes + size_t(k) * kPointRecordSize, h_, out[i + k])) {
        return false;
      }
    }
  }
  return true;
}

bool QdxMapData::ReadName(const Feature& feature, char* name) const {
  return ReadText(feature.name, kMaxNameLength, name);
}

uint32_t QdxMapData::TypeNameCount(uint32_t group) const {
  return group < 2 ? static_cast<uint32_t>(typeNames_[group].size()) : 0;
}

const char* QdxMapData::TypeName(uint32_t group, uint32_t i) const {
  if (group >= 2 || i >= typeNames_[group].size()) return nullptr;
  return typeNames_[group][i].c_str();
}

// Sorting brings equal numbers together: 4, 2, 4 becomes 2, 4, 4 and fails. Needs begin <= end, or
// the size would wrap; CollectInBox checks that first. Lack of memory or a failed read also
// answers false.
bool QdxMapData::NoMemberTwice(uint32_t begin, uint32_t end) const {
  std::vector<uint32_t> members;
  try {
    members.resize(end - begin);
  } catch (...) {
    return false;
  }
  uint8_t* bytes = reinterpret_cast<uint8_t*>(members.data());
  if (!Read(h_.memberTable + uint64_t(begin) * 4, bytes, members.size() * 4)) return false;
  for (uint32_t& m : members) m = Get32(reinterpret_cast<const uint8_t*>(&m));
  std::sort(members.begin(), members.end());
  return std::adjacent_find(members.begin(), members.end()) == members.end();
}

// `n` must not exceed kRowChunk, which sizes the buffer. Each cell ends where the next one starts,
// hence the one extra value.
bool QdxMapData::CellStarts(uint32_t cell, uint32_t n, uint32_t* out) const {
  uint8_t bytes[(kRowChunk + 1) * 4];
  if (!Read(h_.cellTable + uint64_t(cell) * 4, bytes, (size_t(n) + 1) * 4)) return false;
  for (uint32_t i = 0; i <= n; ++i) out[i] = Get32(bytes + size_t(i) * 4);
  return true;
}

bool QdxMapData::ReadCellMembers(uint32_t cell, uint32_t first, uint32_t n, bool more,
                                 bool& ascending, uint32_t& previous, double minLon, double maxLon,
                                 double minLat, double maxLat, Candidate* inside,
                                 uint32_t& count) const {
  uint8_t members[kCellChunk * 4];
  count = 0;
  QdxBlockCache::Batch batch;
  if (!batch.Read(file_, fd_, h_.memberTable + uint64_t(first) * 4, members, size_t(n) * 4)) {
    return false;
  }
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t f = Get32(members + size_t(k) * 4);
    // Checked before the number is used to work out a place in the feature table.
    if (f >= h_.featureCount) return false;
    // The cell's first member has nothing before it; without this test feature 0 in first place
    // would compare as 0 <= 0 and count as out of order. Equal numbers clear the flag too, so a
    // cell that keeps it holds no feature twice.
    if ((more || k > 0) && f <= previous) ascending = false;
    previous = f;
    uint8_t r[kFeatureRecordSize], pr[kPointRecordSize];
    Feature feature;
    tagLonLat p;
    // The point count is tested before the first point is read, because a feature without points
    // may have a firstPoint just past the end of the table.
    if (!batch.Read(file_, fd_, h_.featureTable + uint64_t(f) * kFeatureRecordSize, r, sizeof r) ||
        !QdxRecords::DecodeFeature(r, h_, feature) || feature.pointCount == 0 ||
        !batch.Read(file_, fd_, h_.pointTable + uint64_t(feature.firstPoint) * kPointRecordSize, pr,
                    sizeof pr) ||
        !QdxRecords::DecodePoint(pr, h_, p) || QdxRecords::CellOfPoint(h_, p) != cell) {
      return false;
    }
    // Comes after the checks, so a damaged member fails the read even when it lies outside the
    // box.
    if (p.lon < minLon || p.lon > maxLon || p.lat < minLat || p.lat > maxLat) continue;
    inside[count++] = Candidate{f, feature};
  }
  return true;
}
