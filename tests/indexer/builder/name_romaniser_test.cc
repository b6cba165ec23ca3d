// Derived pinyin and English names against readings written out by hand:
// the readings a place uses, polyphonic characters included
// (docs/source-format.md, "Polyphonic characters"; more such names in
// phrase_readings_test.cc).
#include <gtest/gtest.h>

#include "indexer/builder/han_reading.h"
#include "indexer/builder/name_romaniser.h"

namespace {

class NameRomaniser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Indexer::RomaniserAvailable()) {
      GTEST_SKIP() << "the builder is compiled without ICU: nothing derived";
    }
  }
};

struct Row {
  const char* name;
  const char* pinyin;
  const char* english;
};

TEST_F(NameRomaniser, NamesGiveTheirPinyinAndEnglishForm) {
  const Row rows[] = {
      // Simple names: one capitalised syllable per character; the English
      // form one word, a kind at the end a word of its own.
      {"北京市", "BeiJingShi", "Beijing Shi"},
      {"凤凰北街街道", "FengHuangBeiJieJieDao", "Fenghuangbeijie Jiedao"},
      {"解放路", "JieFangLu", "Jiefang Lu"},
      // A kind stays in the word when fewer than two characters precede it.
      {"单县", "ShanXian", "Shanxian"},
      // ü is written u, as the sample's pinyin does.
      {"女儿街", "NuErJie", "Nuer Jie"},
      {"吕梁", "LuLiang", "Luliang"},
      // Latin letters and digits as written, a run's first letter
      // capitalised as a syllable's; full-width forms folded to ASCII.
      {"KFC肯德基", "KFCKenDeJi", "KFC Kendeji"},
      {"7天酒店", "7TianJiuDian", "7 Tianjiudian"},
      {"abc路", "AbcLu", "abc Lu"},
      {"ＡＢＣ中", "ABCZhong", "ABC Zhong"},
      {"肯德基（王府井店）", "KenDeJi(WangFuJingDian)", "Kendeji Wangfujingdian"},
      {"北京 大学", "BeiJing DaXue", "Beijing Daxue"},
      {"中国·北京", "ZhongGuo·BeiJing", "Zhongguo Beijing"},
      // Polyphonic characters: the reading of the place.
      {"重庆", "ChongQing", "Chongqing"},
      {"重庆路", "ChongQingLu", "Chongqing Lu"},
      {"重要", "ZhongYao", "Zhongyao"},
      {"长安", "ChangAn", "Changan"},
      {"银行", "YinHang", "Yinhang"},
      {"六安", "LuAn", "Luan"},
      {"金地花园", "JinDiHuaYuan", "Jindihuayuan"},
      {"长沙", "ChangSha", "Changsha"},
      {"佛山市", "FoShanShi", "Foshan Shi"},
      {"大兴安岭地区", "DaXingAnLingDiQu", "Daxinganlingdi Qu"},
      {"泊头市", "BoTouShi", "Botou Shi"},
      {"宝坻区", "BaoDiQu", "Baodi Qu"},
      {"民乐县", "MinLeXian", "Minle Xian"},
      // Nothing without a Han character.
      {"Paris", "", ""},
      {"7-11", "", ""},
      {"", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.pinyin, Indexer::DerivedPinyin(r.name));
    EXPECT_EQ(r.english, Indexer::DerivedEnglish(r.name));
    EXPECT_EQ(*r.pinyin != '\0', Indexer::HasHanCharacter(r.name));
    // The readings kept per character are what ICU reads for the whole
    // name, 重 before 庆 included.
    EXPECT_EQ(Indexer::DerivedPinyinReadWhole(r.name), Indexer::DerivedPinyin(r.name));
  }
}

}  // namespace
