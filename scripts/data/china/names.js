'use strict';
// What the kind of a division says about its name: the category code of
// towns, streets, villages and communities, the English word of the kind,
// and the place name left when the kind is taken off (for English names
// and for naming roads after real places).
const { englishWord } = require('../lib/romanise');

const kEthnic =
  '(?:回|壮|维吾尔|朝鲜|土家|苗|羌|藏|彝|布依|侗|哈尼|傣|景颇|傈僳|白|蒙古|柯尔克孜|哈萨克|满|' +
  '瑶|畲|黎|仡佬|水|纳西|拉祜|佤|普米|独龙|怒|达斡尔|鄂温克|鄂伦春|锡伯|塔吉克|土|撒拉|' +
  '保安|东乡|裕固|仫佬|毛南|京|各)族?';
const kAutonomous = new RegExp(`(?:${kEthnic})*(?:自治(?:区|州|县|旗)|族乡)$`);

// Names that are no place names: the city level of the municipalities and
// the groups of counties under a province directly.
const kSpecialEnglish = {
  市辖区: 'City Districts',
  省直辖县级行政区划: 'Province-administered Counties',
  自治区直辖县级行政区划: 'Region-administered Counties',
};

const kAreaKinds = ['特别行政区', '省', '市', '地区', '盟', '林区', '特区', '新区', '矿区', '区', '县', '旗'];

// The place name of an area: "宁夏回族自治区" -> "宁夏", "朝阳区" -> "朝阳";
// a name that would shrink below two characters stays whole ("单县").
function areaPlace(name) {
  let base = name.replace(kAutonomous, '');
  if (base === name) {
    for (const k of kAreaKinds) {
      if (base.endsWith(k)) {
        base = base.slice(0, -k.length);
        break;
      }
    }
  }
  return base.length >= 2 ? base : name;
}

function areaEnglish(name) {
  return kSpecialEnglish[name] || englishWord(areaPlace(name));
}

// Towns and streets: [suffix, category code, English kind].
const kTownKinds = [
  ['街道办事处', 'P701', 'Subdistrict'],
  ['街道', 'P701', 'Subdistrict'],
  ['镇', 'P702', 'Town'],
  ['乡', 'P703', 'Township'],
];
// Villages and communities.
const kVillageKinds = [
  ['社区居民委员会', 'P802', 'Community'],
  ['社区居委会', 'P802', 'Community'],
  ['居民委员会', 'P802', 'Community'],
  ['居委会', 'P802', 'Community'],
  ['社区', 'P802', 'Community'],
  ['村民委员会', 'P801', 'Village'],
  ['村委会', 'P801', 'Village'],
];

// {code, place, englishKind} of a town or village name; `place` is the
// name without its kind (kept with 村 for villages: roads are named after
// "X村", not "X").
function classify(name, kinds, otherCode) {
  const auto = name.match(kAutonomous);
  for (const [suffix, code, english] of kinds) {
    if (!name.endsWith(suffix)) continue;
    let place = name.slice(0, -suffix.length);
    if (auto && suffix === '乡') place = name.replace(kAutonomous, '');
    if (code === 'P801' && !place.endsWith('村')) place += '村';
    return { code, place, englishKind: english };
  }
  return { code: otherCode, place: name, englishKind: '' };
}

function townKind(name) {
  return classify(name, kTownKinds, 'P704');
}

function villageKind(name) {
  return classify(name, kVillageKinds, 'P803');
}

function kindEnglish(kind) {
  const word = englishWord(kind.place);
  return kind.englishKind ? `${word} ${kind.englishKind}` : word;
}

module.exports = { areaPlace, areaEnglish, townKind, villageKind, kindEnglish };
