// The page's side of the synthesiser's worker (web/Scores.cpp asks, the
// worker renders): one score at a time, in the order asked; the samples wait
// here until the game takes them into its heap, then this copy goes. The
// worker goes too once nothing is left to render, and its memory with it.
'use strict';
globalThis.urnoScores = (function() {
  var worker = null, busy = null, waiting = [], idle = null;
  var s = {arrived: {}, rendered: 0, failed: 0};

  function files() {
    var out = {}, dir = '/assets/scores';
    FS.readdir(dir).forEach(function(n) {
      if (/\.(score|inc)$/.test(n)) out[n] = FS.readFile(dir + '/' + n, {encoding: 'utf8'});
    });
    return out;
  }

  function next() {
    if (busy) return;
    if (!waiting.length) {
      clearTimeout(idle);
      idle = setTimeout(function() {
        if (!busy && !waiting.length && worker) { worker.terminate(); worker = null; }
      }, 3000);
      return;
    }
    clearTimeout(idle);
    if (!worker) {
      worker = new Worker('synth-worker.js');
      worker.onmessage = arrived;
      worker.postMessage({files: files()});
    }
    busy = waiting.shift();
    worker.postMessage({name: busy});
  }

  function arrived(e) {
    var m = e.data;
    busy = null;
    if (m.failed) {
      s.failed++;
    } else {
      s.rendered++;
      s.arrived[m.name] = m;
      var n = lengthBytesUTF8(m.name) + 1, p = Module._malloc(n);
      stringToUTF8(m.name, p, n);
      Module._urno_scores_arrived(s.self || 0, p);
      Module._free(p);
    }
    next();
  }

  s.request = function(name) {
    if (s.arrived[name] || busy === name || waiting.indexOf(name) >= 0) return;
    waiting.push(name);
    next();
  };
  // Copies up to max samples of NAME to the heap at ptr; this copy goes.
  s.take = function(name, ptr, max) {
    var a = s.arrived[name];
    delete s.arrived[name];
    if (a && ptr && max > 0) HEAP16.set(a.samples.subarray(0, Math.min(max, a.samples.length)), ptr >> 1);
  };
  // Nothing asked for is still to render.
  s.settled = function() { return !busy && !waiting.length; };
  return s;
})();
