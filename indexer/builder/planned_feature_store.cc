#include "indexer/builder/planned_feature_store.h"

#include <cstring>

#include "indexer/file_encoding.h"

namespace Indexer {
namespace {

void PutLength(std::string& out, size_t n, int bytes) {
  const uint16_t v = static_cast<uint16_t>(n);
  if (bytes == 1) {
    out.push_back(static_cast<char>(v));
  } else {
    AppendU16(out, v);
  }
}

void PutText(std::string& out, const std::string& s, int lengthBytes) {
  PutLength(out, s.size(), lengthBytes);
  out += s;
}

uint32_t GetU16(const char* p) {
  return Query::Utility::DecodeU16(reinterpret_cast<const uint8_t*>(p));
}

}  // namespace

PlannedRecord::PlannedRecord(const char* p) {
  p = Next(p, 2, name_);
  attributeCount_ = GetU16(p);
  pointCount_ = GetU16(p + 2);
  attributes_ = p + 4;
  const char* q = attributes_;
  std::string_view skip;
  for (uint32_t i = 0; i < attributeCount_; ++i) {
    q = Next(Next(Next(q, 1, skip), 1, skip), 2, skip);
  }
  points_ = q;
}

const char* PlannedRecord::Next(const char* p, int lengthBytes, std::string_view& out) {
  const uint32_t n = lengthBytes == 1 ? static_cast<unsigned char>(*p) : GetU16(p);
  out = std::string_view(p + lengthBytes, n);
  return p + lengthBytes + n;
}

tagLonLat PlannedRecord::Point(uint32_t i) const {
  tagLonLat t;
  std::memcpy(&t.lon, points_ + 16 * i, 8);
  std::memcpy(&t.lat, points_ + 16 * i + 8, 8);
  return t;
}

MapDataFeature PlannedRecord::ToMapData(uint8_t group, uint8_t cls) const {
  MapDataFeature f;
  f.name = std::string(name_);
  f.group = group;
  f.cls = cls;
  f.attributes.reserve(attributeCount_);
  ForEachAttribute([&f](const Attribute& a) {
    f.attributes.push_back({std::string(a.kind), std::string(a.code), std::string(a.value)});
    return true;
  });
  f.points.reserve(pointCount_);
  for (uint32_t i = 0; i < pointCount_; ++i) f.points.push_back(Point(i));
  return f;
}

uint64_t PlannedFeatureStore::Add(const MapDataFeature& f) {
  std::string r;
  PutText(r, f.name, 2);
  PutLength(r, f.attributes.size(), 2);
  PutLength(r, f.points.size(), 2);
  for (const MapDataAttribute& a : f.attributes) {
    PutText(r, a.kind, 1);
    PutText(r, a.code, 1);
    PutText(r, a.value, 2);
  }
  for (const tagLonLat& p : f.points) {
    r.append(reinterpret_cast<const char*>(&p.lon), 8);
    r.append(reinterpret_cast<const char*>(&p.lat), 8);
  }
  if (uint64_t{used_} + r.size() > kBlockSize) {
    // A record larger than a block gets a block of its own size.
    blocks_.emplace_back(new char[r.size() > kBlockSize ? r.size() : kBlockSize]);
    used_ = 0;
  }
  const uint64_t reference = uint64_t{blocks_.size() - 1} << 32 | used_;
  std::memcpy(blocks_.back().get() + used_, r.data(), r.size());
  used_ += static_cast<uint32_t>(r.size());
  return reference;
}

uint64_t PlannedFeatureStore::Append(PlannedFeatureStore&& later) {
  const uint64_t shift = uint64_t{blocks_.size()} << 32;
  for (auto& b : later.blocks_) blocks_.push_back(std::move(b));
  later.blocks_.clear();
  // The last block is the later one's; a fresh block comes next.
  used_ = kBlockSize;
  later.used_ = kBlockSize;
  return shift;
}

}  // namespace Indexer
