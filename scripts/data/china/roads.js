'use strict';
// Generated roads of one county, named after the county's real towns,
// streets and villages ("东华门" -> "东华门路"), laid out as east-west and
// north-south lines inside the county's box, and the crossroads where an
// east-west road meets a north-south one (one record on each road).
const { capitalisedPinyin, englishWord } = require('../lib/romanise');
const { round6 } = require('./layout');

const kRoadKinds = [
  ['路', 'Road'],
  ['街', 'Street'],
  ['大街', 'Avenue'],
  ['大道', 'Boulevard'],
  ['东路', 'East Road'],
  ['西路', 'West Road'],
  ['南路', 'South Road'],
  ['北路', 'North Road'],
];
const kMaxCrossingsPerRoad = 4;

function usablePlace(place) {
  return place.length >= 2 && place.length <= 6 && /^[\u4e00-\u9fff]+$/.test(place);
}

// `places`: the county's real place names, towns first; `count`: roads
// wanted. Names are unique within the county.
function makeRoads(places, count, box, rng) {
  const roads = [];
  const used = new Set();
  const [w, s, e, n] = box;
  for (const place of places) {
    if (roads.length >= count) break;
    if (!usablePlace(place)) continue;
    // A place named after a street ("凤凰北街" of 凤凰北街街道) gives that
    // street; any other place a road of a drawn kind.
    const own = kRoadKinds.filter(([k]) => place.endsWith(k) && place.length > k.length);
    const [suffix, english] = own.length
      ? own.reduce((a, b) => (b[0].length > a[0].length ? b : a))
      : rng.pick(kRoadKinds);
    const stem = own.length ? place.slice(0, -suffix.length) : place;
    const name = stem + suffix;
    if (used.has(name)) continue;
    used.add(name);
    const eastWest = roads.length % 2 === 0;
    const along = eastWest ? [w, e] : [s, n];
    const across = eastWest ? [s, n] : [w, e];
    const span = along[1] - along[0];
    const from = along[0] + span * rng.range(0, 0.4);
    const to = from + span * rng.range(0.4, 0.6);
    const at = round6(rng.range(across[0], across[1]));
    const points = eastWest
      ? [[round6(from), at], [round6(to), at]]
      : [[at, round6(from)], [at, round6(to)]];
    roads.push({
      name,
      pinyin: capitalisedPinyin(name),
      english: `${englishWord(stem)} ${english}`,
      eastWest,
      points,
    });
  }
  return roads;
}

// Crossings of east-west and north-south roads: [road, other, lon, lat].
function crossings(roads) {
  const out = [];
  const seen = new Map();
  const full = (r) => (seen.get(r) || 0) >= kMaxCrossingsPerRoad;
  for (const h of roads.filter((r) => r.eastWest)) {
    for (const v of roads.filter((r) => !r.eastWest)) {
      if (full(h) || full(v)) continue;
      const lat = h.points[0][1];
      const lon = v.points[0][0];
      if (lon < h.points[0][0] || lon > h.points[1][0]) continue;
      if (lat < v.points[0][1] || lat > v.points[1][1]) continue;
      seen.set(h, (seen.get(h) || 0) + 1);
      seen.set(v, (seen.get(v) || 0) + 1);
      out.push([h, v, lon, lat], [v, h, lon, lat]);
    }
  }
  return out;
}

module.exports = { makeRoads, crossings };
