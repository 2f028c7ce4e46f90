// The page's loader and its side of the game (web/page_main.cpp is the other): checks WebGL2,
// downloads the wasm with progress, mounts the save on IndexedDB, feeds WebAudio, vibrates and
// jolts the picture, pauses and syncs the save when the page is hidden, and says what went wrong
// in one readable message. Exposes `window.pwStats` for the tests and for whoever measures.
'use strict';
(function () {
  const t0 = performance.now();
  const stats = (window.pwStats = { loadStartMs: t0, firstFrameMs: 0, frames: 0, frameMs: 0, cpuMs: 0,
                                    glError: '', messages: [], audio: { state: 'none', rms: 0, samples: 0 } });
  const el = (id) => document.getElementById(id);
  const canvas = el('game');
  const query = new URLSearchParams(location.search);
  const simMode = query.has('sim');
  let saidNotSaved = false;

  function message(text, blocking) {
    stats.messages.push(text);
    const m = el('message');
    m.textContent = text;
    m.hidden = false;
    m.classList.toggle('blocking', !!blocking);
    if (!blocking) {
      clearTimeout(message.timer);
      message.timer = setTimeout(() => { m.hidden = true; }, 6000);
    }
  }
  function fatal(text) {
    el('loading').hidden = true;
    message(text, true);
  }
  function progress(fraction, text) {
    el('progress').style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    if (text) el('loading-text').textContent = text;
  }

  // --- WebGL2, or one clear message ------------------------------------------------------
  if (!simMode && !document.createElement('canvas').getContext('webgl2')) {
    fatal('This game needs WebGL2, which this browser does not offer (or has switched off). ' +
          'Try a current Chrome, Firefox or Safari, or turn hardware acceleration on.');
    return;
  }

  // --- sound: started by the first tap (browsers refuse it before a gesture) -------------------
  const audio = { ctx: null, node: null, written: 0, worklet: false };
  function startAudio() {
    if (audio.ctx || !window.AudioContext) return;
    try {
      audio.ctx = new AudioContext({ sampleRate: 48000, latencyHint: 'interactive' });
    } catch (e) {
      return;
    }
    const ctx = audio.ctx;
    const useScriptProcessor = () => {
      const node = ctx.createScriptProcessor(1024, 0, 1);
      node.onaudioprocess = (e) => {
        const out = e.outputBuffer.getChannelData(0);
        out.set(pull(out.length));
      };
      node.connect(ctx.destination);
      audio.node = node;
    };
    if (ctx.audioWorklet && window.AudioWorkletNode) {
      ctx.audioWorklet.addModule('audio-worklet.js').then(() => {
        audio.node = new AudioWorkletNode(ctx, 'pw-mix', { numberOfInputs: 0, outputChannelCount: [1] });
        audio.node.connect(ctx.destination);
        audio.worklet = true;
        audio.written = Math.ceil(ctx.currentTime * ctx.sampleRate);
      }, useScriptProcessor);
    } else {
      useScriptProcessor();
    }
    ctx.resume();
  }
  function pull(n) {
    const ptr = Module._pw_page_audio(n);
    const samples = HEAPF32.slice(ptr >> 2, (ptr >> 2) + n);
    let sum = 0;
    for (let i = 0; i < n; ++i) sum += samples[i] * samples[i];
    const a = stats.audio;
    a.samples += n;
    a.rms = Math.max(a.rms * 0.98, Math.sqrt(sum / Math.max(n, 1)));
    a.peakRms = Math.max(a.peakRms || 0, Math.sqrt(sum / Math.max(n, 1)));
    return samples;
  }
  // With the worklet, each frame renders what the output will have played 100 ms from now.
  function feedWorklet() {
    if (!audio.worklet || audio.ctx.state !== 'running') return;
    const ahead = Math.ceil((audio.ctx.currentTime + 0.1) * audio.ctx.sampleRate);
    if (audio.written < ahead - audio.ctx.sampleRate) audio.written = ahead - 4800;  // fell far behind
    const n = Math.min(ahead - audio.written, 9600);
    if (n <= 0) return;
    const chunk = pull(n);
    audio.node.port.postMessage(chunk, [chunk.buffer]);
    audio.written += n;
  }

  // --- vibration and the jolt of the picture -----------------------------------------------
  // Pulse kinds as the engine numbers them; how long each buzzes and how far the picture jumps.
  const pulses = [[10, 2], [15, 3], [25, 5], [50, 9], [20, 3], [40, 6], [60, 8], [30, 4], [20, 3], [40, 5], [40, 5]];
  function pulse(kind) {
    const [ms, px] = pulses[kind] || [30, 4];
    if (navigator.vibrate) navigator.vibrate(ms);
    canvas.animate([{ transform: `translate(${px}px, ${-px}px)` }, { transform: `translate(${-px}px, ${px}px)` },
                    { transform: 'none' }], { duration: Math.max(ms * 2, 80) });
  }

  // --- the save on IndexedDB ---------------------------------------------------------------
  let syncing = false;
  function sync() {
    if (!Module.pwStorageOk || syncing || !window.FS) return;
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err && !saidNotSaved) {
        saidNotSaved = true;
        const full = String(err && (err.name || err.message || err)).match(/quota/i);
        message(full ? 'The browser\'s storage for this page is full: your progress is not being saved. ' +
                       'Play goes on.'
                     : 'Your progress could not be saved (' + (err.message || err) + '). Play goes on.');
      }
    });
  }
  function saveNow() {
    if (!Module.calledRun || simMode || !Module._pw_page_save) return;
    Module._pw_page_save();
    sync();
  }
  function hidden(isHidden) {
    if (!Module.calledRun || simMode || !Module._pw_page_pause) return;
    Module._pw_page_pause(isHidden ? 1 : 0);
    if (isHidden) {
      sync();
      if (audio.ctx) audio.ctx.suspend();
    } else if (audio.ctx) {
      audio.ctx.resume();
    }
  }
  document.addEventListener('visibilitychange', () => hidden(document.visibilityState === 'hidden'));
  window.addEventListener('pagehide', () => hidden(true));
  window.addEventListener('pageshow', (e) => { if (e.persisted) hidden(false); });

  // --- the module ----------------------------------------------------------------------------
  let wasmBytes = 0, dataDone = 0, dataTotal = 0;
  const Module = (window.Module = {
    canvas,
    noExitRuntime: true,
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    pwStorageOk: false,
    preRun: [() => {
      if (simMode) return;
      FS.mkdir('/save');
      try {
        FS.mount(IDBFS, {}, '/save');
      } catch (e) {
        message('This browser refuses storage to this page (private mode?): play goes on, but progress ' +
                'will not be saved.');
        return;
      }
      addRunDependency('pw-save');
      FS.syncfs(true, (err) => {
        if (err) {
          message('This browser refuses storage to this page (private mode?): play goes on, but progress ' +
                  'will not be saved.');
        } else {
          Module.pwStorageOk = true;
        }
        removeRunDependency('pw-save');
      });
    }],
    setStatus: (text) => {
      const m = /\((\d+(\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) {
        dataDone = Number(m[1]);
        dataTotal = Number(m[3]);
        progress(0.8 + 0.2 * dataDone / Math.max(dataTotal, 1), 'Loading the game…');
      }
    },
    pwMessage: (text) => message(text),
    pwSoftwareGl: () => {
      const gl = canvas.getContext('webgl2');
      const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
      const name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
      return /swiftshader|llvmpipe|softpipe/i.test(name) ? 1 : 0;
    },
    pwNoWebGL2: () => fatal('This game needs WebGL2, which this browser does not offer here.'),
    pwGlError: (text) => { stats.glError = text; console.error(text); },
    pwGesture: startAudio,
    pwPulse: pulse,
    pwSync: sync,
    pwLine: (scene) => { stats.line = scene; },
    pwStarted: () => {
      el('loading').hidden = true;
      el('switch').hidden = false;
      stats.startedMs = performance.now() - t0;
      setInterval(saveNow, 5000);
    },
    pwFrame: (cpuMs, frames) => {
      const now = performance.now();
      if (frames === 1) stats.firstFrameMs = now - t0;
      if (stats.lastFrameAt) {
        const gap = now - stats.lastFrameAt;
        stats.frameMs = stats.frameMs ? stats.frameMs * 0.95 + gap * 0.05 : gap;
      }
      stats.cpuMs = stats.cpuMs ? stats.cpuMs * 0.95 + cpuMs * 0.05 : cpuMs;
      stats.lastFrameAt = now;
      stats.frames = frames;
      feedWorklet();
    },
    pwSimDone: (out, err, status) => {
      window.pwSim = { out, err, status };
      const pre = el('sim');
      pre.textContent = out + err;
      pre.hidden = false;
      el('loading').hidden = true;
    },
  });
  el('switch').addEventListener('click', () => { startAudio(); Module._pw_page_switch_line(); canvas.focus(); });

  // The wasm, with its progress (most of the download).
  fetch('game.wasm').then((response) => {
    if (!response.ok) throw new Error('HTTP ' + response.status);
    const total = Number(response.headers.get('content-length')) || 0;
    const reader = response.body.getReader();
    const parts = [];
    const read = () => reader.read().then(({ done, value }) => {
      if (done) return;
      parts.push(value);
      wasmBytes += value.length;
      if (total) progress(0.8 * wasmBytes / total, 'Loading the game…');
      return read();
    });
    return read().then(() => {
      const bytes = new Uint8Array(wasmBytes);
      let at = 0;
      for (const p of parts) { bytes.set(p, at); at += p.length; }
      return bytes;
    });
  }).then((bytes) => {
    Module.wasmBinary = bytes;
    const s = document.createElement('script');
    s.src = 'game.js';
    s.onerror = () => fatal('The game could not be downloaded (game.js). Check the connection and reload the page.');
    document.body.appendChild(s);
  }, (e) => {
    fatal('The game could not be downloaded (' + (e.message || e) + '). Check the connection and reload the page.');
  });

  if ('serviceWorker' in navigator && !simMode && !query.has('nosw'))
    navigator.serviceWorker.register('sw.js').catch(() => {});
})();
