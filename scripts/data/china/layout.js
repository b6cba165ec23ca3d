'use strict';
// Generated geometry: the children of an area share its extent as a grid
// of cells, so that every area lies inside its parent and every feature
// inside its area. Positions are rounded to micro-degrees.

function round6(x) {
  return Math.round(x * 1e6) / 1e6;
}

// `n` boxes [west, south, east, north] inside `box`, in reading order,
// each a grid cell with a margin of `margin` of its size on every side.
function partition(box, n, margin = 0.04) {
  const [w, s, e, nn] = box;
  const width = e - w;
  const height = nn - s;
  const cols = Math.max(1, Math.round(Math.sqrt((n * width) / Math.max(height, 1e-9))));
  const rows = Math.max(1, Math.ceil(n / cols));
  const cw = width / cols;
  const ch = height / rows;
  const out = [];
  for (let i = 0; i < n; i++) {
    const c = i % cols;
    const r = Math.floor(i / cols);
    const west = w + c * cw;
    const north = nn - r * ch;
    out.push([
      round6(west + cw * margin),
      round6(north - ch + ch * margin),
      round6(west + cw - cw * margin),
      round6(north - ch * margin),
    ]);
  }
  return out;
}

// A position inside the middle `share` of `box`, drawn from `rng`.
function pointIn(box, rng, share = 1) {
  const [w, s, e, n] = box;
  const dx = ((e - w) * (1 - share)) / 2;
  const dy = ((n - s) * (1 - share)) / 2;
  return [round6(rng.range(w + dx, e - dx)), round6(rng.range(s + dy, n - dy))];
}

module.exports = { round6, partition, pointIn };
