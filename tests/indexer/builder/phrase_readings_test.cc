// Readings of polyphonic characters chosen by their words: place names
// with the initials and pinyin a native speaker gives them, and the
// dictionary reader on small dictionaries of its form.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "indexer/builder/name_romaniser.h"
#include "indexer/builder/phrase_readings.h"
#include "indexer/builder/place_name_readings.h"
#include "tests/support/typed_text_rules.h"

namespace {

bool DictionaryRead() {
  return Indexer::SharedPhraseReadings().Description().find("luna_pinyin") == 0;
}

struct PlaceName {
  const char* name;
  const char* initials;
  const char* pinyin;
  bool dictionary;  // read by a word of the phrase dictionary
};

TEST(PhraseReadings, PlaceNamesReadAsTheyAreSaid) {
  if (!Indexer::RomaniserAvailable()) {
    GTEST_SKIP() << "the builder is compiled without ICU: nothing derived";
  }
  const bool dictionary = DictionaryRead();
  const PlaceName rows[] = {
      // 长 is chang in names, zhang only in a word that says so.
      {"长青园", "CQY", "ChangQingYuan", false},
      {"长春市", "CCS", "ChangChunShi", false},
      {"长子县", "ZZX", "ZhangZiXian", false},
      // A title is no word across two names.
      {"东源县长江村", "DYXCJC", "DongYuanXianChangJiangCun", false},
      {"连平县油溪镇长潭村", "LPXYXZCTC", "LianPingXianYouXiZhenChangTanCun", false},
      // 行 hang in banks and firms, xing elsewhere.
      {"建行", "JH", "JianHang", false},
      {"工行营业部", "GHYYB", "GongHangYingYeBu", false},
      {"中国建设银行", "ZGJSYH", "ZhongGuoJianSheYinHang", true},
      {"闵行区", "MHQ", "MinHangQu", true},
      {"步行街", "BXJ", "BuXingJie", false},
      // 藏 zang in 西藏, cang elsewhere.
      {"西藏路", "XZL", "XiZangLu", true},
      {"藏龙岛", "CLD", "CangLongDao", false},
      // 乐 yue only in music.
      {"音乐厅", "YYT", "YinYueTing", true},
      {"乐山市", "LSS", "LeShanShi", false},
      {"民乐县", "MLX", "MinLeXian", false},
      // 重 chong in 重庆.
      {"重庆市", "CQS", "ChongQingShi", false},
      {"重工路", "ZGL", "ZhongGongLu", false},
      // Characters of place names with a reading of their own.
      {"新圩镇", "XXZ", "XinXuZhen", false},
      {"石咀村", "SZC", "ShiZuiCun", false},
      {"黄埔区", "HPQ", "HuangPuQu", false},
      {"大埔县", "DBX", "DaBuXian", false},
      {"泊头市", "BTS", "BoTouShi", false},
      {"翟家庄", "ZJZ", "ZhaiJiaZhuang", false},
      {"大箐村", "DQC", "DaQingCun", false},
      {"宝坻区", "BDQ", "BaoDiQu", false},
      {"罗垌村", "LDC", "LuoDongCun", false},
      {"张家坬", "ZJW", "ZhangJiaWa", false},
      {"龙湫", "LQ", "LongQiu", false},
      {"广厦路", "GSL", "GuangShaLu", false},
      {"厦门市", "XMS", "XiaMenShi", false},
      {"东莞市", "DGS", "DongGuanShi", true},
      {"上莞镇", "SWZ", "ShangWanZhen", false},
      {"六安市", "LAS", "LuAnShi", false},
      {"佛山市", "FSS", "FoShanShi", false},
      {"大庙村", "DMC", "DaMiaoCun", false},
      {"仡佬族", "GLZ", "GeLaoZu", false},
      // Words of the dictionary.
      {"蚌埠市", "BBS", "BengBuShi", true},
      {"番禺区", "PYQ", "PanYuQu", true},
      {"单县", "SX", "ShanXian", true},
      {"莘庄", "XZ", "XinZhuang", true},
      {"大兴安岭地区", "DXALDQ", "DaXingAnLingDiQu", true},
  };
  for (const PlaceName& r : rows) {
    if (r.dictionary && !dictionary) continue;
    SCOPED_TRACE(r.name);
    const std::string derived = Indexer::DerivedPinyin(r.name);
    const std::u16string initials = vntest::Initials(derived);
    EXPECT_EQ(r.initials, std::string(initials.begin(), initials.end()));
    EXPECT_EQ(vntest::FullPinyin(r.pinyin), vntest::FullPinyin(derived));
    EXPECT_EQ(r.pinyin, derived);
  }
  if (!dictionary) {
    GTEST_SKIP() << "the rows of the phrase dictionary need " << Indexer::kPhraseDictionaryPath
                 << " (scripts/install-deps.sh build: rime-data-luna-pinyin)";
  }
}

std::vector<std::string> Read(const Indexer::PhraseReadings& readings, const std::u32string& name,
                              std::vector<std::string> syllables) {
  readings.Apply(std::vector<uint32_t>(name.begin(), name.end()), syllables);
  return syllables;
}

using Syllables = std::vector<std::string>;

TEST(PhraseReadings, DictionaryWordsDecideTheReadings) {
  // Traditional words folded to simplified; a weight of 0 is never read;
  // a character of several unweighed readings keeps the one it had.
  std::istringstream dict(
      "# header\n---\nname: test\nversion: \"1.2\"\n...\n\n"
      "長\tchang\t60%\n長\tzhang\t40%\n"
      "行\txing\t90%\n行\thang\t10%\n"
      "裴\tfei\n裴\tpei\n"
      "銀行\tyin hang\n"
      "行長\thang zhang\n"
      "長大\tzhang da\t0%\n"
      "綠地\tlv di\n地\tdi\t70%\n地\tde\t30%\n"
      // 乡's own readings are not those its words use (鄉); 佛's are (not 彿).
      "乡\txiang\t0%\n乡\tyuan\n鄉\txiang\n鄉下\txiang xia\n家鄉\tjia xiang\n"
      "佛\tfo\t97%\n佛\tfu\t3%\n彿\tfu\n佛教\tfo jiao\n彷彿\tfang fu\n佛寺\tfo si\n"
      // A word reading a character by a reading of weight 0 is not read.
      "齊\tqi\t100%\n齊\tzhai\t0%\n齊莊\tzhai zhuang\n"
      "卜\tbu\t100%\n卜\tbo\t0%\n蔔\tbo\n蘿蔔\tluo bo\n占卜\tzhan bu\n卜卦\tbu gua\n");
  Indexer::PhraseReadings readings;
  ASSERT_TRUE(readings.AddDictionary(dict, "test"));
  EXPECT_EQ(0u, readings.Description().find("test 1.2"));
  struct Case {
    const char* label;
    std::u32string name;
    Syllables before, after;
  };
  const Case cases[] = {
      {"most frequent reading", U"长行", {"zhang", "hang"}, {"chang", "xing"}},
      {"traditional word, folded", U"银行", {"yin", "xing"}, {"yin", "hang"}},
      {"weight 0 is not read", U"长大", {"zhang", "da"}, {"chang", "da"}},
      {"unweighed: kept as it was", U"裴", {"pei"}, {"pei"}},
      {"ü written u", U"绿地", {"lu", "de"}, {"lu", "di"}},
      // Fewest words: 银行|长 and 银|行长 are both two; the longer first
      // word wins.
      {"fewest words, longest first",
       U"银行长",
       {"yin", "xing", "zhang"},
       {"yin", "hang", "chang"}},
      {"traditional forms' readings", U"乡", {"x"}, {"xiang"}},
      {"own readings", U"佛", {"fu"}, {"fo"}},
      {"word of a reading of weight 0: not read", U"齐庄", {"x", "zhuang"}, {"qi", "zhuang"}},
      {"word of a traditional form's reading", U"萝卜", {"luo", "x"}, {"luo", "bo"}},
      {"own reading alone", U"卜", {"x"}, {"bu"}},
      {"syllables not one per character: left", U"银行", {"yinhang"}, {"yinhang"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.after, Read(readings, c.name, c.before));
  }
}

TEST(PhraseReadings, PlaceNameTableWinsOverTheDictionary) {
  std::istringstream dict("...\n長\tzhang\t90%\n長\tchang\t10%\n縣長\txian zhang\n");
  Indexer::PhraseReadings readings;
  ASSERT_TRUE(readings.AddDictionary(dict, "test"));
  EXPECT_EQ(Syllables({"chang", "an"}), Read(readings, U"长安", {"zhang", "an"}));
  EXPECT_EQ(Syllables({"xian", "chang", "jiang"}),
            Read(readings, U"县长江", {"xian", "zhang", "jiang"}));
}

TEST(PhraseReadings, PlaceNameTableRowsHaveOneSyllablePerCharacter) {
  for (size_t i = 0; i < Indexer::kPlaceNameReadingCount; ++i) {
    const Indexer::PlaceNameReading& row = Indexer::kPlaceNameReadings[i];
    SCOPED_TRACE(row.text);
    size_t characters = 0, syllables = 0;
    for (const char* p = row.text; *p != 0; ++p) {
      characters += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    }
    bool inSyllable = false;
    for (const char* p = row.syllables; *p != 0; ++p) {
      EXPECT_TRUE(*p == ' ' || (*p >= 'a' && *p <= 'z')) << row.syllables;
      syllables += *p != ' ' && !inSyllable;
      inSyllable = *p != ' ';
    }
    EXPECT_EQ(characters, syllables) << row.syllables;
  }
}

TEST(PhraseReadings, WithoutDictionaryThePlaceNameTableAlone) {
  Indexer::PhraseReadings readings;
  std::istringstream empty("");
  EXPECT_FALSE(readings.AddDictionary(empty, "empty"));
  EXPECT_NE(std::string::npos, readings.Description().find("no phrase dictionary"));
  EXPECT_EQ(Syllables({"shi", "zui"}), Read(readings, U"石咀", {"shi", "ju"}));
  EXPECT_EQ(Syllables({"jian", "hang"}), Read(readings, U"建行", {"jian", "xing"}));
  // What neither holds keeps its reading.
  EXPECT_EQ(Syllables({"yin", "xing"}), Read(readings, U"银行", {"yin", "xing"}));
}

}  // namespace
