// The synthesiser's worker: scores in, samples out (web/synth/SynthWorker.cpp).
// Messages in: {files: {name: text}} once, then {name} for each score;
// out: {name, rate, channels, samples (Int16Array, transferred)} or {name, failed}.
'use strict';
var queue = [], ready = false;
var Module = {
  noInitialRun: true,
  print: function(t) { console.log(t); },
  printErr: function(t) { console.error(t); },
  onRuntimeInitialized: function() { ready = true; queue.splice(0).forEach(handle); }
};

function handle(m) {
  if (m.files) {
    try { FS.mkdir('/scores'); } catch (e) {}
    Object.keys(m.files).forEach(function(n) { FS.writeFile('/scores/' + n, m.files[n]); });
    return;
  }
  var n = lengthBytesUTF8(m.name) + 1, name = _malloc(n), info = _malloc(12);
  stringToUTF8(m.name, name, n);
  var p = _urno_synth_render(name, info);
  _free(name);
  if (!p) {
    _free(info);
    postMessage({name: m.name, failed: true});
    return;
  }
  var count = HEAP32[(info >> 2) + 2];
  var samples = new Int16Array(HEAP16.buffer, p, count).slice();
  var out = {name: m.name, rate: HEAP32[info >> 2], channels: HEAP32[(info >> 2) + 1], samples: samples};
  _free(p);
  _free(info);
  postMessage(out, [samples.buffer]);
}

onmessage = function(e) { if (ready) handle(e.data); else queue.push(e.data); };
importScripts('urno-synth.js');
