'use strict';
// Writes one JSON object per line, buffered, and counts the lines by type.
const fs = require('fs');

class JsonlWriter {
  constructor(path) {
    this.fd = fs.openSync(path, 'w');
    this.chunks = [];
    this.size = 0;
    this.counts = {};
  }

  write(record, label) {
    const line = JSON.stringify(record) + '\n';
    this.chunks.push(line);
    this.size += line.length;
    const key = label || record.layer || record.type;
    this.counts[key] = (this.counts[key] || 0) + 1;
    if (this.size > 1 << 20) this.flush();
  }

  flush() {
    if (this.chunks.length) fs.writeSync(this.fd, this.chunks.join(''));
    this.chunks = [];
    this.size = 0;
  }

  close() {
    this.flush();
    fs.closeSync(this.fd);
    return this.counts;
  }
}

module.exports = { JsonlWriter };
