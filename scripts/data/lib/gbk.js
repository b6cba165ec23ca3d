'use strict';
// Which characters the map data's code page 936 (GBK) can hold: the
// decoder of every two-byte sequence gives the set, less the private-use
// area; ASCII is always in it.
let gbkSet = null;

function buildSet() {
  const decoder = new TextDecoder('gbk');
  const set = new Set();
  const pair = new Uint8Array(2);
  for (let lead = 0x81; lead <= 0xfe; lead++) {
    for (let trail = 0x40; trail <= 0xfe; trail++) {
      if (trail === 0x7f) continue;
      pair[0] = lead;
      pair[1] = trail;
      const s = decoder.decode(pair);
      // Private-use code points stand for characters the map data's code
      // page does not hold.
      const c = s.charCodeAt(0);
      if (s.length === 1 && s !== '\ufffd' && (c < 0xe000 || c > 0xf8ff)) set.add(s);
    }
  }
  return set;
}

function gbkEncodable(text) {
  if (!gbkSet) gbkSet = buildSet();
  for (const ch of text) {
    if (ch.charCodeAt(0) < 0x80) continue;
    if (!gbkSet.has(ch)) return false;
  }
  return true;
}

module.exports = { gbkEncodable };
