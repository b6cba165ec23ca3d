'use strict';
// Pinyin of Chinese names with pinyin-pro's context-aware conversion (so
// that polyphonic characters such as 长 in 长安 or 行 in 银行 read right in
// context), written the way the pinyin indexes need it.
const { pinyin } = require('pinyin-pro');


// The syllables of `name`, one entry per character for Chinese characters
// and one per run of other characters, ü written u.
function syllables(name) {
  const parts = pinyin(name, { toneType: 'none', type: 'array', nonZh: 'consecutive' });
  return parts.map((p) => p.replace(/ü/g, 'u'));
}

function capitalise(word) {
  return word.length ? word[0].toUpperCase() + word.slice(1) : word;
}

// "北京市" -> "BeiJingShi": every syllable capitalised, so that the pinyin
// generators take one initial per character; other characters as written.
function capitalisedPinyin(name) {
  return syllables(name).map(capitalise).join('');
}

// "朝阳" -> "Chaoyang": one English word, as place names are written in
// English; characters other than letters and digits become spaces.
function englishWord(name) {
  const joined = syllables(name)
    .map((s) => s.toLowerCase())
    .join('')
    .replace(/[^a-z0-9]+/g, ' ')
    .trim();
  return joined
    .split(' ')
    .filter((w) => w.length)
    .map(capitalise)
    .join(' ');
}

module.exports = { syllables, capitalisedPinyin, englishWord };
