'use strict';
// Deterministic pseudo-random numbers keyed by a text (a record's code), so
// that a record comes out the same in the small and the full set and in
// every run.

// FNV-1a over the UTF-16 units of `key`.
function hashText(key) {
  let h = 0x811c9dc5;
  for (let i = 0; i < key.length; i++) {
    h ^= key.charCodeAt(i);
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h >>> 0;
}

// A generator of numbers in [0, 1) (mulberry32) seeded from `key`.
function seeded(key) {
  let a = hashText(String(key));
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    // An integer in [lo, hi].
    int: (lo, hi) => lo + Math.floor(next() * (hi - lo + 1)),
    // A number in [lo, hi).
    range: (lo, hi) => lo + next() * (hi - lo),
    pick: (list) => list[Math.floor(next() * list.length)],
  };
}

module.exports = { hashText, seeded };
