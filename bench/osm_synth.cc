// osm_synth: writes a synthetic OpenStreetMap file for timing `vnsearch
// import` at national scale.
//
//   osm_synth OUT.osm.pbf [--nodes N] [--seed S]
//
// About N nodes (default 50 000 000): four provinces, each of four cities,
// each of four districts (boundary relations of one closed way, tagged as
// the China configuration reads them); in every district a grid of named
// roads (Chinese names with English ones, split into ways of a few blocks,
// sharing their crossing nodes), named points of interest with tags of the
// category table, and unnamed buildings (closed ways of four nodes), which
// are most of a real extract's nodes. The same N and seed give the same file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <osmium/builder/attr.hpp>
#include <osmium/io/any_output.hpp>
#include <osmium/io/header.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/memory/buffer.hpp>

namespace {

using namespace osmium::builder::attr;  // NOLINT: the builder's attribute names
using Tags = std::vector<std::pair<std::string, std::string>>;

// SplitMix64's step: spreads the bits of x over the whole result. It keeps no state, so the number
// drawn for an id depends on the seed and that id alone, and the node pass and the way pass can
// draw the same one again.
uint64_t Mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// Entry i of kPinyin is the reading of entry i here, so the two arrays must keep the same order
// and both hold kSyllableCount entries. The Chinese syllables all differ; two readings, He and
// Feng, occur twice, so English names are less distinct.
const char* const kSyllables[] = {"东", "西", "南", "北", "中", "长", "安", "平", "和", "兴",
                                  "华", "新", "阳", "明", "光", "文", "德", "胜", "利", "民",
                                  "建", "国", "人", "春", "江", "河", "湖", "山", "海", "云",
                                  "龙", "凤", "金", "银", "丰", "泰", "康", "宁", "福", "寿"};
const char* const kPinyin[] = {"Dong",  "Xi",    "Nan",  "Bei",  "Zhong", "Chang", "An",    "Ping",
                               "He",    "Xing",  "Hua",  "Xin",  "Yang",  "Ming",  "Guang", "Wen",
                               "De",    "Sheng", "Li",   "Min",  "Jian",  "Guo",   "Ren",   "Chun",
                               "Jiang", "He",    "Hu",   "Shan", "Hai",   "Yun",   "Long",  "Feng",
                               "Jin",   "Yin",   "Feng", "Tai",  "Kang",  "Ning",  "Fu",    "Shou"};
constexpr int kSyllableCount = 40;

// Two syllables for the number n (unique below 1600).
std::string ChineseOf(uint64_t n) {
  // For n = 100, 100 % 40 = 20 and 100 / 40 = 2 give 建 and 南, and PinyinOf gives JianNan. Numbers
  // 1600 apart give the same name.
  return std::string(kSyllables[n % kSyllableCount]) +
         kSyllables[(n / kSyllableCount) % kSyllableCount];
}
std::string PinyinOf(uint64_t n) {
  return std::string(kPinyin[n % kSyllableCount]) + kPinyin[(n / kSyllableCount) % kSyllableCount];
}

struct PoiKind {
  const char* key;
  const char* value;
  const char* word;
};
const PoiKind kPoiKinds[] = {
    {"amenity", "restaurant", "饭店"}, {"amenity", "cafe", "咖啡馆"},
    {"amenity", "bank", "银行"},       {"amenity", "school", "学校"},
    {"amenity", "hospital", "医院"},   {"amenity", "pharmacy", "药店"},
    {"amenity", "fuel", "加油站"},     {"amenity", "parking", "停车场"},
    {"shop", "supermarket", "超市"},   {"shop", "convenience", "便利店"},
    {"tourism", "hotel", "宾馆"},      {"leisure", "park", "公园"},
    {"highway", "bus_stop", "公交站"}, {"amenity", "post_office", "邮局"},
};
constexpr int kPoiKindCount = sizeof(kPoiKinds) / sizeof(kPoiKinds[0]);

struct Box {
  double x0, y0, x1, y1;
};

// The layout: the numbers of things per district, from the node count.
struct Layout {
  int grid = 0;     // roads each way
  int between = 8;  // nodes between two crossings
  int blocksPerWay = 5;
  uint64_t pois = 0;       // per district
  uint64_t buildings = 0;  // per district
};

constexpr int kDistricts = 64;

// Writes the file object by object into a buffer that Flush passes on to the writer. Objects refer
// to each other by computed ids alone: no id is remembered between the node pass and the way pass,
// so both must derive the same ranges from layout_.
class Synth {
 public:
  Synth(const std::string& path, uint64_t nodes, uint64_t seed)
      : writer_(osmium::io::File(path, "pbf"), Header(), osmium::io::overwrite::allow),
        seed_(seed) {
    // Per district: roads about half of the nodes, points of interest 4%,
    // buildings the rest.
    const double perDistrict = static_cast<double>(nodes) / kDistricts;
    const double roadNodes = perDistrict * 0.5;
    // A grid of g roads each way has about g * g * (1 + 2 * 8) nodes. For 50 000 000 nodes a
    // district gets 781 250, its roads 390 625, and sqrt(390625 / 17) = 151.6 gives g = 151. At
    // least 2, because positions are divided by g - 1.
    layout_.grid = std::max(2, static_cast<int>(std::sqrt(roadNodes / (1 + 2 * layout_.between))));
    layout_.pois = static_cast<uint64_t>(perDistrict * 0.04);
    layout_.buildings = static_cast<uint64_t>(perDistrict * 0.46 / 4);
  }

  // Nodes go first, then ways, then relations, each with rising ids, the usual order of
  // OpenStreetMap files; that is why Boundaries and District run twice. Flush(true) hands over
  // what is left below the size limit, and close() is called here because it reports a write error
  // by an exception, which the writer's destructor would swallow.
  void Run() {
    Boundaries(true);
    for (int d = 0; d < kDistricts; ++d) District(d, true);
    Boundaries(false);
    for (int d = 0; d < kDistricts; ++d) District(d, false);
    Relations();
    Flush(true);
    writer_.close();
  }

  uint64_t NodesWritten() const { return nodes_; }

 private:
  static osmium::io::Header Header() {
    osmium::io::Header h;
    h.set("generator", "osm_synth");
    // The same rectangle as `whole` in AreaBox; the two must change together.
    h.add_box(osmium::Box{100.0, 25.0, 120.0, 40.0});
    return h;
  }

  // The areas: 0-3 provinces, then 16 cities, then 64 districts.
  static Box AreaBox(int area) {
    const Box whole{100.0, 25.0, 120.0, 40.0};
    const int level = area < 4 ? 0 : area < 20 ? 1 : 2;
    const int index = level == 0 ? area : level == 1 ? area - 4 : area - 20;
    // index in base 4 from the top: province, city, district quadrants.
    Box b = whole;
    // Area 25 is level 2, index 5, digits 0, 1, 1: the south-west province, its south-east city
    // and that city's south-east district, x 107.5 to 110 and y 25 to 26.875. Bit 0 of a digit
    // picks the eastern half, bit 1 the northern.
    int digits[3] = {0, 0, 0};
    for (int l = level, n = index; l >= 0; --l, n >>= 2) digits[l] = n & 3;
    for (int l = 0; l <= level; ++l) {
      const double mx = (b.x0 + b.x1) / 2, my = (b.y0 + b.y1) / 2;
      const int q = digits[l];
      b = Box{q & 1 ? mx : b.x0, q & 2 ? my : b.y0, q & 1 ? b.x1 : mx, q & 2 ? b.y1 : my};
    }
    return b;
  }

  // Boundary nodes 1..4*84, ways 1..84.
  void Boundaries(bool nodesPass) {
    for (int a = 0; a < 84; ++a) {
      const Box b = AreaBox(a);
      const int64_t first = 1 + 4 * a;
      if (nodesPass) {
        Node(first, b.x0, b.y0, {});
        Node(first + 1, b.x1, b.y0, {});
        Node(first + 2, b.x1, b.y1, {});
        Node(first + 3, b.x0, b.y1, {});
      } else {
        const std::vector<osmium::object_id_type> ring = {first, first + 1, first + 2, first + 3,
                                                          first};
        osmium::builder::add_way(buffer_, _id(1 + a), _version(1), _nodes(ring));
        Flush(false);
      }
    }
  }

  // Relation 1 + a has way 1 + a as its one member; the equal numbers do not clash, since
  // OpenStreetMap ids are separate for each object type.
  void Relations() {
    static const char* const kLevels[] = {"4", "5", "6"};
    static const char* const kEndings[] = {"省", "市", "区"};
    for (int a = 0; a < 84; ++a) {
      const int level = a < 4 ? 0 : a < 20 ? 1 : 2;
      const Tags tags = {{"type", "boundary"},
                         {"boundary", "administrative"},
                         {"admin_level", kLevels[level]},
                         {"name", ChineseOf(100 + a) + kEndings[level]},
                         {"name:en", PinyinOf(100 + a)},
                         {"china_admin_code", std::to_string(110000 + a)}};
      const std::vector<member_type> members = {
          member_type{osmium::item_type::way, 1 + a, "outer"}};
      osmium::builder::add_relation(buffer_, _id(1 + a), _version(1), _members(members),
                                    _tags(tags));
      Flush(false);
    }
  }

  // Node and way ids of a district: ranges after the boundaries.
  uint64_t NodesPerDistrict() const {
    const uint64_t g = layout_.grid;
    // Crossings, nodes between crossings on rows and columns, points of interest, building
    // corners. This has to equal what the node pass of District writes, or the id ranges of two
    // districts overlap. With the default N: 22 801 + 362 400 + 31 250 + 359 372 = 775 823.
    return g * g + 2 * g * (g - 1) * layout_.between + layout_.pois + 4 * layout_.buildings;
  }
  uint64_t WaysPerDistrict() const {
    const uint64_t g = layout_.grid;
    return 2 * g * WaysPerLine() + layout_.buildings;
  }
  // The g - 1 blocks of a road divided by blocksPerWay, rounded up: 150 blocks give 30 ways, 151
  // give 31 with the last one a single block. It must agree with the number of rounds of the
  // `start` loop in District.
  uint64_t WaysPerLine() const {
    return (layout_.grid - 1 + layout_.blocksPerWay - 1) / layout_.blocksPerWay;
  }

  // Writes either the nodes or the ways of district d. Both passes compute the same bases, so a
  // way can name nodes written long before. Ids from 1000 up keep clear of the boundaries' 336
  // nodes and 84 ways.
  void District(int d, bool nodesPass) {
    const Box box = AreaBox(20 + d);
    const uint64_t g = layout_.grid;
    const uint64_t m = layout_.between;
    const int64_t nodeBase = 1000 + static_cast<int64_t>(d * NodesPerDistrict());
    int64_t wayId = 1000 + static_cast<int64_t>(d * WaysPerDistrict());
    // Crossings (i, j): row i, column j, inside a margin of the district.
    const double w = box.x1 - box.x0, h = box.y1 - box.y0;
    // Maps grid positions 0 to g - 1 onto 5% to 95% of the width, so roads stay off the district's
    // border; a fraction lies between two crossings.
    auto x = [&](double j) { return box.x0 + w * (0.05 + 0.9 * j / (g - 1)); };
    auto y = [&](double i) { return box.y0 + h * (0.05 + 0.9 * i / (g - 1)); };
    auto crossing = [&](uint64_t i, uint64_t j) {
      return nodeBase + static_cast<int64_t>(i * g + j);
    };
    // Between (i, j) and (i, j+1) on row i: t of m.
    const int64_t rowBase = nodeBase + static_cast<int64_t>(g * g);
    const int64_t columnBase = rowBase + static_cast<int64_t>(g * (g - 1) * m);
    auto onRow = [&](uint64_t i, uint64_t j, uint64_t t) {
      return rowBase + static_cast<int64_t>((i * (g - 1) + j) * m + t);
    };
    auto onColumn = [&](uint64_t j, uint64_t i, uint64_t t) {
      return columnBase + static_cast<int64_t>((j * (g - 1) + i) * m + t);
    };
    const int64_t poiBase = columnBase + static_cast<int64_t>(g * (g - 1) * m);
    const int64_t buildingBase = poiBase + static_cast<int64_t>(layout_.pois);
    if (nodesPass) {
      // The loops of this pass run in the order of the id ranges above, which keeps the node ids
      // rising.
      for (uint64_t i = 0; i < g; ++i)
        for (uint64_t j = 0; j < g; ++j) Node(crossing(i, j), x(j), y(i), {});
      // With 8 nodes between crossings, t gives offsets 1/9 to 8/9 of a block, evenly spaced and
      // never on a crossing.
      for (uint64_t i = 0; i < g; ++i)
        for (uint64_t j = 0; j + 1 < g; ++j)
          for (uint64_t t = 0; t < m; ++t)
            Node(onRow(i, j, t), x(j + (t + 1.0) / (m + 1)), y(i), {});
      for (uint64_t j = 0; j < g; ++j)
        for (uint64_t i = 0; i + 1 < g; ++i)
          for (uint64_t t = 0; t < m; ++t)
            Node(onColumn(j, i, t), x(j), y(i + (t + 1.0) / (m + 1)), {});
      for (uint64_t p = 0; p < layout_.pois; ++p) {
        const int64_t id = poiBase + static_cast<int64_t>(p);
        const uint64_t r = Mix(seed_ ^ static_cast<uint64_t>(id));
        const PoiKind& kind = kPoiKinds[r % kPoiKindCount];
        const double px = x(static_cast<double>((r >> 8) % 100000) / 100000.0 * (g - 1));
        const double py = y(static_cast<double>((r >> 28) % 100000) / 100000.0 * (g - 1));
        Tags tags = {{kind.key, kind.value},
                     {"name", ChineseOf(r >> 40) + ChineseOf(p) + kind.word},
                     {"name:en", PinyinOf(r >> 40) + " " + kind.value}};
        if (r & 1)
          tags.emplace_back("phone", "+86 10 " + std::to_string(10000000 + (r >> 20) % 90000000));
        Node(id, px, py, tags);
      }
      for (uint64_t b = 0; b < layout_.buildings; ++b) {
        const uint64_t r = Mix(seed_ ^ (static_cast<uint64_t>(buildingBase) + 4 * b));
        // The 1.01 ends the range 0.01 block before the last road; a side s is about 0.001 block,
        // so the whole building stays inside the grid.
        const double bx = x(static_cast<double>((r >> 8) % 100000) / 100000.0 * (g - 1.01));
        const double by = y(static_cast<double>((r >> 28) % 100000) / 100000.0 * (g - 1.01));
        const double s = 0.002 / (g - 1);
        const int64_t first = buildingBase + static_cast<int64_t>(4 * b);
        Node(first, bx, by, {});
        Node(first + 1, bx + s, by, {});
        Node(first + 2, bx + s, by + s, {});
        Node(first + 3, bx, by + s, {});
      }
      return;
    }
    // Roads: row i is "...路", column j "...街"; ways of blocksPerWay blocks.
    const uint64_t k = layout_.blocksPerWay;
    for (int column = 0; column < 2; ++column) {
      for (uint64_t line = 0; line < g; ++line) {
        // Rows use numbers from 0 and columns from 800, so their stems differ while g is at most
        // 800: row 0 is 东东路, column 0 is 东建街. Every district starts again from the same numbers.
        const uint64_t nameNumber = line + (column ? 800 : 0);
        const Tags tags = {{"highway", line % 10 == 0 ? "primary" : "residential"},
                           {"name", ChineseOf(nameNumber) + (column ? "街" : "路")},
                           {"name:en", PinyinOf(nameNumber) + (column ? " Street" : " Road")}};
        for (uint64_t start = 0; start + 1 < g; start += k) {
          std::vector<osmium::object_id_type> refs;
          // A way ends on the crossing where the next one starts, which joins the pieces of the
          // road. A full way has 6 crossings and 5 * 8 nodes between them, 46 in all; the last may
          // be shorter.
          const uint64_t end = std::min(start + k, g - 1);
          for (uint64_t c = start; c <= end; ++c) {
            refs.push_back(column ? crossing(c, line) : crossing(line, c));
            if (c == end) break;
            for (uint64_t t = 0; t < m; ++t)
              refs.push_back(column ? onColumn(line, c, t) : onRow(line, c, t));
          }
          osmium::builder::add_way(buffer_, _id(wayId++), _version(1), _nodes(refs), _tags(tags));
          Flush(false);
        }
      }
    }
    for (uint64_t b = 0; b < layout_.buildings; ++b) {
      const int64_t first = buildingBase + static_cast<int64_t>(4 * b);
      const std::vector<osmium::object_id_type> ring = {first, first + 1, first + 2, first + 3,
                                                        first};
      // The same draw as for this building's position in the node pass, since both use the id of
      // its first corner.
      const uint64_t r = Mix(seed_ ^ static_cast<uint64_t>(first));
      Tags tags = {{"building", "yes"}};
      // One building in twenty is a named shop: a point of interest by way.
      if (r % 20 == 0) {
        tags.emplace_back("shop", "clothes");
        tags.emplace_back("name", ChineseOf(r >> 40) + ChineseOf(b) + "服装店");
      }
      osmium::builder::add_way(buffer_, _id(wayId++), _version(1), _nodes(ring), _tags(tags));
      Flush(false);
    }
  }

  void Node(int64_t id, double lon, double lat, const Tags& tags) {
    osmium::builder::add_node(buffer_, _id(id), _version(1), _location(lon, lat), _tags(tags));
    ++nodes_;
    Flush(false);
  }

  void Flush(bool always) {
    if (!always && buffer_.committed() < (8u << 20)) return;
    writer_(std::move(buffer_));
    // The old buffer was moved into the writer, so a new one is needed before the next object is
    // built.
    buffer_ = osmium::memory::Buffer(16u << 20, osmium::memory::Buffer::auto_grow::yes);
  }

  osmium::io::Writer writer_;
  osmium::memory::Buffer buffer_{16u << 20, osmium::memory::Buffer::auto_grow::yes};
  uint64_t seed_;
  Layout layout_;
  uint64_t nodes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: osm_synth OUT.osm.pbf [--nodes N] [--seed S]\n");
    return 2;
  }
  uint64_t nodes = 50000000;
  uint64_t seed = 1;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const uint64_t value = std::strtoull(argv[i + 1], nullptr, 10);
    if (option == "--nodes")
      nodes = value;
    else if (option == "--seed")
      seed = value;
    else {
      std::fprintf(stderr, "osm_synth: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  try {
    Synth synth(argv[1], nodes, seed);
    synth.Run();
    std::printf("%s: %llu nodes\n", argv[1], static_cast<unsigned long long>(synth.NodesWritten()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "osm_synth: %s\n", e.what());
    return 1;
  }
  return 0;
}
