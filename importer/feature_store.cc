/*
 * Keeps the bulk of an import in temporary files and only small entries in memory. POIs and way
 * points are appended while the source is read, each entry remembering its offset, and way nodes
 * go to a sorter. Finish then closes the adding phase, sorts the entries and numbers the ways by
 * id; shared nodes, which are translated to those numbers, can be asked for only after it.
 */
#include "importer/feature_store.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace Importer {
namespace {

// Numbers are written as they lie in memory, so the bytes suit only a reader with the same byte
// order and double format.
void PutNumber(std::string& out, uint64_t n) { out.append(reinterpret_cast<const char*>(&n), 8); }

void PutText(std::string& out, const std::string& text) {
  PutNumber(out, text.size());
  out += text;
}

void PutDouble(std::string& out, double d) { out.append(reinterpret_cast<const char*>(&d), 8); }

class Reader {
 public:
  explicit Reader(const std::string& in) : in_(in) {}
  bool Number(uint64_t& n) {
    // at_ never passes the end of the input, so this subtraction cannot wrap below zero.
    if (in_.size() - at_ < 8) return false;
    std::memcpy(&n, in_.data() + at_, 8);
    at_ += 8;
    return true;
  }
  bool Double(double& d) {
    if (in_.size() - at_ < 8) return false;
    std::memcpy(&d, in_.data() + at_, 8);
    at_ += 8;
    return true;
  }
  bool Text(std::string& text) {
    uint64_t n = 0;
    // The length is compared with what is left, not added to at_, so a huge damaged length is
    // refused instead of overflowing.
    if (!Number(n) || in_.size() - at_ < n) return false;
    text.assign(in_, at_, n);
    at_ += n;
    return true;
  }

 private:
  const std::string& in_;
  size_t at_ = 0;
};

// Each text and list is preceded by its 8-byte size, so "ab" takes 10 bytes. Decode must read the
// fields in this same order.
void Encode(const FeatureRecord& r, std::string& out) {
  out.clear();
  PutText(out, r.layer);
  PutText(out, r.category);
  PutText(out, r.name);
  PutNumber(out, r.points.size());
  for (const Point& p : r.points) {
    PutDouble(out, p.x());
    PutDouble(out, p.y());
  }
  PutNumber(out, r.attributes.size());
  for (const auto& kv : r.attributes) {
    PutText(out, kv.first);
    PutText(out, kv.second);
  }
}

// On false the record may already be partly overwritten, so the caller must not use it.
bool Decode(const std::string& in, FeatureRecord& r) {
  Reader read(in);
  uint64_t n = 0;
  if (!read.Text(r.layer) || !read.Text(r.category) || !read.Text(r.name) || !read.Number(n))
    return false;
  r.points.clear();
  for (uint64_t i = 0; i < n; ++i) {
    double x = 0, y = 0;
    if (!read.Double(x) || !read.Double(y)) return false;
    r.points.emplace_back(x, y);
  }
  if (!read.Number(n)) return false;
  r.attributes.clear();
  for (uint64_t i = 0; i < n; ++i) {
    std::pair<std::string, std::string> kv;
    if (!read.Text(kv.first) || !read.Text(kv.second)) return false;
    r.attributes.push_back(std::move(kv));
  }
  return true;
}

}  // namespace

FeatureStore::FeatureStore(const std::string& dir, size_t wayNodeRun)
    : dir_(dir), sorter_(dir + "/way-nodes-", wayNodeRun) {}

VnBase::Status FeatureStore::Open() {
  VN_RETURN_IF_FAILED(poiFile_.Open(dir_ + "/pois"));
  return pointFile_.Open(dir_ + "/road-points");
}

VnBase::Status FeatureStore::AddPoi(const PoiCandidate& poi) {
  Encode(poi.record, buffer_);
  PoiEntry e;
  e.kind = poi.kind;
  e.id = poi.id;
  // The entry keeps the first point in memory, so a POI must come with at least one.
  e.at = poi.record.points.front();
  e.size = static_cast<uint32_t>(buffer_.size());
  VN_RETURN_IF_FAILED(poiFile_.Append(buffer_.data(), buffer_.size(), e.offset));
  pois_.push_back(e);
  return VnBase::Status::Ok();
}

VnBase::Status FeatureStore::AddRoadWay(const RoadWay& way) {
  // Ways have no final index yet, so their nodes are sorted under the order of arrival, which
  // SharedNodes later translates.
  const uint64_t arrival = ways_.size();
  buffer_.clear();
  for (const Point& p : way.points) {
    PutDouble(buffer_, p.x());
    PutDouble(buffer_, p.y());
  }
  PointsAt wp;
  wp.count = static_cast<uint32_t>(way.points.size());
  VN_RETURN_IF_FAILED(pointFile_.Append(buffer_.data(), buffer_.size(), wp.offset));
  points_.push_back(wp);
  // This is the middle vertex by count, not by length: index 2 of 5 points, and also of 4. The way
  // must have at least one point.
  middles_.push_back(way.points[way.points.size() / 2]);
  ways_.push_back(WayName{way.wayId, way.name, way.english, 0});
  for (size_t i = 0; i < way.nodes.size(); ++i) {
    VN_RETURN_IF_FAILED(
        sorter_.Add(WayNode{way.nodes[i], arrival, way.points[i].x(), way.points[i].y()}));
  }
  return VnBase::Status::Ok();
}

VnBase::Status FeatureStore::Finish() {
  VN_RETURN_IF_FAILED(poiFile_.Finish());
  VN_RETURN_IF_FAILED(pointFile_.Finish());
  std::sort(pois_.begin(), pois_.end(), [](const PoiEntry& a, const PoiEntry& b) {
    return a.kind != b.kind ? a.kind < b.kind : a.id < b.id;
  });
  // The ways by id (a file's ways usually come so already).
  std::vector<uint64_t> order(ways_.size());
  std::iota(order.begin(), order.end(), 0);
  // Being stable, the sort leaves ways of equal id in order of arrival.
  std::stable_sort(order.begin(), order.end(),
                   [this](uint64_t a, uint64_t b) { return ways_[a].wayId < ways_[b].wayId; });
  indexOfArrival_.assign(ways_.size(), 0);
  std::vector<WayName> ways(ways_.size());
  std::vector<Point> middles(ways_.size());
  std::vector<PointsAt> points(ways_.size());
  for (size_t i = 0; i < order.size(); ++i) {
    // order leads from new index to arrival, and this stores the inverse. Ways arriving with ids
    // 30, 10, 20 give order 1, 2, 0 and indexOfArrival_ 2, 0, 1.
    indexOfArrival_[order[i]] = i;
    ways[i] = std::move(ways_[order[i]]);
    middles[i] = middles_[order[i]];
    // Only the offsets and counts move; the points stay where they were written in the file.
    points[i] = points_[order[i]];
  }
  ways_ = std::move(ways);
  middles_ = std::move(middles);
  points_ = std::move(points);
  return VnBase::Status::Ok();
}

VnBase::Status FeatureStore::SharedNodes(std::vector<WayNode>& shared) {
  VN_RETURN_IF_FAILED(sorter_.Shared(shared));
  // Without this step the entries would name ways by arrival, while ways_, middles_ and points_
  // are already in id order.
  for (WayNode& n : shared) n.way = indexOfArrival_[n.way];
  // Within a node, by way index as the ways are now numbered.
  for (size_t begin = 0; begin < shared.size();) {
    size_t end = begin + 1;
    while (end < shared.size() && shared[end].node == shared[begin].node) ++end;
    // Renumbering can upset the order inside a node's run: arrivals 0 and 1 may have become
    // indexes 2 and 0.
    std::sort(shared.begin() + begin, shared.begin() + end,
              [](const WayNode& a, const WayNode& b) { return a.way < b.way; });
    begin = end;
  }
  return VnBase::Status::Ok();
}

VnBase::Status FeatureStore::WayPoints(size_t w, std::vector<Point>& points) const {
  std::vector<double> xy(2 * points_[w].count);
  VN_RETURN_IF_FAILED(pointFile_.Read(points_[w].offset, xy.size() * sizeof(double), xy.data()));
  points.clear();
  for (size_t i = 0; i + 1 < xy.size(); i += 2) points.emplace_back(xy[i], xy[i + 1]);
  return VnBase::Status::Ok();
}

VnBase::Status FeatureStore::RoadPoints(const Road& road, std::vector<Point>& points) const {
  points.clear();
  std::vector<Point> way;
  for (size_t w : road.ways) {
    // WayPoints clears its output first, so one buffer serves all the ways of the road.
    VN_RETURN_IF_FAILED(WayPoints(w, way));
    AppendPoints(way, points);
  }
  return VnBase::Status::Ok();
}

VnBase::Status FeatureStore::ReadPoi(const PoiEntry& entry, FeatureRecord& record) const {
  std::string bytes(entry.size, '\0');
  VN_RETURN_IF_FAILED(poiFile_.Read(entry.offset, bytes.size(), &bytes[0]));
  if (!Decode(bytes, record)) return VnBase::Status::IoError("a temporary file is damaged");
  return VnBase::Status::Ok();
}

}  // namespace Importer
