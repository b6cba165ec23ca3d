#include "indexer/builder/place_name_readings.h"

namespace Indexer {

const PlaceNameReading kPlaceNameReadings[] = {
    // Characters: the reading place names use.
    {"长", "chang"},  // 长安, 长沙; zhang only in words (长子, 村长)
    {"咀", "zui"},    // 嘴 of place names (石咀, 山咀)
    {"圩", "xu"},     // the market of the south (新圩)
    {"埔", "pu"},     // 黄埔
    {"泊", "bo"},     // 泊头; po only in 湖泊
    {"翟", "zhai"},   // the family name (翟家庄)
    {"箐", "qing"},   // a wooded valley of the southwest (大箐)
    {"坻", "di"},     // 宝坻
    {"垌", "dong"},   // a field among hills of the south (大垌)
    {"坬", "wa"},     // a slope of northern Shaanxi (张家坬)
    {"厦", "sha"},    // a building (广厦); xia only in 厦门
    {"町", "ting"},   // a field (南吴町); ding only in 畹町
    {"莞", "wan"},    // 上莞; guan only in 东莞
    {"湫", "qiu"},    // a pool (龙湫)
    {"晟", "sheng"},  // 东晟
    {"乜", "nie"},    // the family name (乜庄)
    {"峤", "qiao"},   // a high peak (东峤)
    {"杓", "shao"},   // a ladle (木杓头); biao only of the Dipper
    {"茄", "qie"},    // 茄庄; jia only in 雪茄
    {"埫", "tang"},   // a flat of Hubei (长埫口)
    {"浍", "hui"},    // 浍河
    {"郄", "xi"},     // the family name (郄马)
    {"塂", "jiang"},  // 沙塂
    {"孖", "ma"},     // twin, of Guangdong names (孖岭)
    {"鹄", "hu"},     // a swan (鹄山)
    {"滧", "yao"},    // of Chongming (四滧)
    {"楂", "zha"},    // 楂林
    {"刹", "cha"},    // a temple (铁刹山); sha only in 刹车
    {"牦", "mao"},
    {"柞", "zuo"},  // an oak (柞树)
    {"贾", "jia"},  // the family name (贾庄); gu only in words (商贾)
    // Words.
    //
    // A title ending in 长 (县长, 镇长) is no word of a place name: it is
    // the end of one name and the start of the next (东源县长江村).
    {"县长", "xian chang"},
    {"区长", "qu chang"},
    {"市长", "shi chang"},
    {"镇长", "zhen chang"},
    {"乡长", "xiang chang"},
    {"村长", "cun chang"},
    {"家长", "jia chang"},
    {"道长", "dao chang"},
    {"场长", "chang chang"},
    {"厂长", "chang chang"},
    {"里长", "li chang"},
    {"长子", "zhang zi"},  // 长子县 of Shanxi
    {"圩子", "wei zi"},    // a dyked field
    {"大乘", "da cheng"},
    // Mainland readings where the dictionary gives Taiwan's.
    {"柏树", "bai shu"},
    {"柏木", "bai mu"},
    {"柏子", "bai zi"},
    {"黄柏", "huang bai"},
    {"落地", "luo di"},
    {"杉木", "sha mu"},
    {"校尉", "xiao wei"},
    {"苜蓿", "mu xu"},
    {"牦牛", "mao niu"},
    {"碌碡", "liu zhou"},
    {"东阿", "dong e"},     // 东阿县 of Shandong
    {"枞阳", "zong yang"},  // 枞阳县 of Anhui
    {"洗马", "xi ma"},
    {"大古", "da gu"},
    {"伽师", "jia shi"},  // 伽师县 of Xinjiang
    {"阿家", "a jia"},
    {"上乘", "shang cheng"},
    {"建行", "jian hang"},
    {"工行", "gong hang"},
    {"农行", "nong hang"},
    {"中行", "zhong hang"},
    {"交行", "jiao hang"},
    {"招行", "zhao hang"},
    {"大埔", "da bu"},  // 大埔县 of Guangdong
    {"厦门", "xia men"},
    {"蚌埠", "beng bu"},  // the dictionary reads 蚌埠市 bang fu shi
    {"六安", "lu an"},    // 六安市 of Anhui
    {"佛山", "fo shan"},
    {"民乐", "min le"},   // 民乐县 of Gansu
    {"大庙", "da miao"},  // not the imperial 太庙
    {"畹町", "wan ding"},
    {"大贾", "da jia"},
    {"歌乐", "ge le"},  // 歌乐山
    {"羊圈", "yang juan"},
    {"小红", "xiao hong"},
    {"卡子", "ka zi"},  // 浪卡子县
    {"仡佬", "ge lao"},
    {"星宿", "xing xiu"},
};

const size_t kPlaceNameReadingCount = sizeof(kPlaceNameReadings) / sizeof(kPlaceNameReadings[0]);

}  // namespace Indexer
