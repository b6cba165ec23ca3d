// A generated source (fixed seed) of points of interest and roads in a
// small area tree, written as the builder reads it: few syllables, unevenly
// drawn, so that long keywords still match many names. Shared by the tests
// that scan it as the oracle of the keypad's answers.
#ifndef VN_TESTS_QUERY_GENERATED_SOURCE_H_
#define VN_TESTS_QUERY_GENERATED_SOURCE_H_

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vntest {
namespace generated {

struct Syllable {
  const char* pinyin;
  const char* hanzi;
  unsigned weight;
};
// Few initials, unevenly drawn, so that long keywords still match many
// names; Q is rare, so some followers are rare too.
inline constexpr Syllable kSyllables[] = {{"Zhong", "中", 4}, {"Zhang", "张", 2}, {"Shan", "山", 4},
                                          {"Shi", "市", 2},   {"Lu", "路", 4},    {"Li", "里", 2},
                                          {"Jie", "街", 2},   {"Qiao", "桥", 1}};

struct Area {
  int32_t code;
  int32_t parent;
  int level;
  const char* name;
  const char* pinyin;
  const char* english;
};
inline constexpr Area kAreas[] = {
    {110000, 0, 0, "北京市", "BeiJingShi", "Beijing"},
    {110100, 110000, 1, "北京城区", "BeiJingChengQu", "Beijing City"},
    {110101, 110100, 2, "东城区", "DongChengQu", "Dongcheng"},
    {110102, 110100, 2, "西城区", "XiChengQu", "Xicheng"},
    {110200, 110000, 1, "北京郊区", "BeiJingJiaoQu", "Beijing Suburbs"},
    {110201, 110200, 2, "顺义区", "ShunYiQu", "Shunyi"},
    {310000, 0, 0, "上海市", "ShangHaiShi", "Shanghai"},
    {310100, 310000, 1, "上海城区", "ShangHaiChengQu", "Shanghai City"},
    {310101, 310100, 2, "黄浦区", "HuangPuQu", "Huangpu"},
    {310102, 310100, 2, "徐汇区", "XuHuiQu", "Xuhui"},
    {310200, 310000, 1, "上海郊区", "ShangHaiJiaoQu", "Shanghai Suburbs"},
    {310201, 310200, 2, "浦东区", "PuDongQu", "Pudong"}};
inline constexpr int32_t kDistricts[] = {110101, 110102, 110201, 310101, 310102, 310201};

// A feature as the oracle sees it.
struct Feature {
  bool road;
  int category;  // 1 - 4 for points of interest
  int32_t admin;
  std::string pnm, english, tel, name;
};

inline bool InArea(int32_t admin, int32_t area) {
  if (area == 0) return true;
  if (area % 10000 == 0) return admin / 10000 == area / 10000;
  if (area % 100 == 0) return admin / 100 == area / 100;
  return admin == area;
}

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
  const Syllable& Pick() {
    unsigned total = 0;
    for (const Syllable& s : kSyllables) total += s.weight;
    unsigned r = Below(total);
    for (const Syllable& s : kSyllables) {
      if (r < s.weight) return s;
      r -= s.weight;
    }
    return kSyllables[0];
  }
  Feature Random() {
    Feature f;
    f.road = Below(5) == 0;
    f.category = 1 + static_cast<int>(Below(3));
    f.admin = Below(8) == 0 ? (Below(2) ? 110100 : 310000) : kDistricts[Below(6)];
    const uint32_t syllables = 2 + Below(7);
    std::string word;
    for (uint32_t i = 0; i < syllables; ++i) {
      const Syllable& s = Pick();
      f.pnm += s.pinyin;
      f.name += s.hanzi;
      std::string lower = s.pinyin;
      if (!word.empty()) lower[0] = static_cast<char>(lower[0] + 32);
      word += lower;
      if (Below(2) == 0 || i + 1 == syllables) {
        f.english += (f.english.empty() ? "" : " ") + word;
        word.clear();
      }
    }
    if (!f.road && Below(10) != 0) {
      static const char* const kPrefixes[] = {"0951", "0952", "010"};
      f.tel = std::string(kPrefixes[Below(3)]) + "-";
      for (int i = 0; i < 7; ++i)
        f.tel += static_cast<char>('0' + (Below(3) ? 1 + Below(3) : Below(10)));
    }
    return f;
  }

 private:
  std::mt19937 rng_;
};

// `count` points of interest of category 4 in one district whose pinyin
// initials are `initials` (one syllable each: W Wu, X Xi, A An, B Bo, C Ci).
inline void AddFamily(std::vector<Feature>& out, const std::string& initials, unsigned count) {
  Feature f{false, 4, 110102, "", "", "", ""};
  for (char c : initials) {
    switch (c) {
      case 'W':
        f.pnm += "Wu";
        f.name += "吴";
        break;
      case 'X':
        f.pnm += "Xi";
        f.name += "西";
        break;
      case 'A':
        f.pnm += "An";
        f.name += "安";
        break;
      case 'B':
        f.pnm += "Bo";
        f.name += "波";
        break;
      default:
        f.pnm += "Ci";
        f.name += "词";
        break;
    }
  }
  f.english = initials.substr(0, initials.size() - 1) + " " + initials.back();
  for (unsigned i = 0; i < count; ++i) out.push_back(f);
}

// `rank` >= 0 gives the feature that source rank.
inline std::string Json(const Feature& f, size_t n, int64_t rank = -1) {
  std::string line =
      std::string("{\"type\":\"feature\",\"layer\":\"") + (f.road ? "road" : "poi") + "\"";
  if (!f.road) line += ",\"category\":\"P" + std::to_string(f.category) + "01\"";
  line += ",\"name\":\"" + f.name + "\",\"admin\":" + std::to_string(f.admin);
  line += ",\"lon\":" + std::to_string(116.0 + 0.0001 * static_cast<double>(n % 1000)) +
          ",\"lat\":" + std::to_string(39.0 + 0.0001 * static_cast<double>(n / 1000));
  line += ",\"attributes\":{\"pnm\":\"" + f.pnm + "\",\"ENM\":\"" + f.english + "\"";
  if (!f.tel.empty()) line += ",\"TEL\":\"" + f.tel + "\"";
  line += "}";
  if (rank >= 0) line += ",\"rank\":" + std::to_string(rank);
  return line + "}";
}

}  // namespace generated
}  // namespace vntest

#endif  // VN_TESTS_QUERY_GENERATED_SOURCE_H_
