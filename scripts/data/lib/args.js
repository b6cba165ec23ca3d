'use strict';
// Command-line options of the prepare scripts: `--name value` pairs, each
// checked against a pattern so that nothing unexpected reaches a path.
function parseArgs(argv, options) {
  const out = {};
  for (const [name, s] of Object.entries(options)) out[name] = s.default;
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, '');
    const value = argv[i + 1];
    const s = options[name];
    if (!argv[i].startsWith('--') || !s) throw new Error(`unknown option ${argv[i]}`);
    if (value === undefined || !s.pattern.test(value)) {
      throw new Error(`bad value for --${name}: ${JSON.stringify(value)}`);
    }
    out[name] = value;
  }
  for (const [name, s] of Object.entries(options)) {
    if (out[name] === undefined && s.required) throw new Error(`--${name} is required`);
  }
  return out;
}

module.exports = { parseArgs };
