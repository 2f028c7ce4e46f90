// Plays the chunks of the game's mix that the page posts (mono); silence when it runs dry.
class PwMix extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;
    this.port.onmessage = (e) => this.chunks.push(e.data);
  }
  process(inputs, outputs) {
    const out = outputs[0][0];
    let i = 0;
    while (i < out.length && this.chunks.length) {
      const c = this.chunks[0];
      const n = Math.min(out.length - i, c.length - this.offset);
      out.set(c.subarray(this.offset, this.offset + n), i);
      i += n;
      this.offset += n;
      if (this.offset >= c.length) { this.chunks.shift(); this.offset = 0; }
    }
    out.fill(0, i);
    return true;
  }
}
registerProcessor('pw-mix', PwMix);
