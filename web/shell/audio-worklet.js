// The output end of the page's sound: plays the blocks the page's mixer
// sends (interleaved stereo), and tells the page how many frames it has
// played so the page keeps its queue filled. Silence when the queue runs dry.
'use strict';
class UrnoOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];
    this.head = 0;       // frames of queue[0] already played
    this.played = 0;     // frames played in all
    this.told = -1;      // `played` when the page was last told
    this.port.onmessage = (e) => { this.queue.push(e.data); };
  }

  process(inputs, outputs) {
    const out = outputs[0], l = out[0], r = out[1] || out[0], n = l.length;
    let i = 0;
    while (i < n && this.queue.length) {
      const b = this.queue[0], frames = b.length >> 1;
      const take = Math.min(n - i, frames - this.head);
      for (let k = 0, s = 2 * this.head; k < take; ++k, s += 2) {
        l[i + k] = b[s];
        r[i + k] = b[s + 1];
      }
      i += take;
      this.head += take;
      if (this.head === frames) {
        this.queue.shift();
        this.head = 0;
      }
    }
    l.fill(0, i);
    if (r !== l) r.fill(0, i);
    this.played += i;
    // Every 256 frames played, and at the start.
    if (this.told < 0 || this.played - this.told >= 256) {
      this.told = this.played;
      this.port.postMessage(this.played);
    }
    return true;
  }
}
registerProcessor('urno-output', UrnoOutput);
