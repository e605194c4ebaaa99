// The page's sound output. The game's mixer runs in the wasm on the page's
// thread; its blocks are played by an AudioWorklet, which keeps a few blocks
// queued and asks for more as it plays them. Where there is no worklet
// (an older browser, or a page not served from a secure origin) a
// ScriptProcessorNode pulls the blocks instead.
//
// Browsers start a context only inside a user gesture, and a touch's
// pointerdown is not one yet (its pointerup is): the context is resumed from
// the gesture's own handlers, on every gesture until it runs, and never while
// the game is paused.
'use strict';
(function() {
  var BLOCK = 1024;   // frames in one block sent to the worklet
  var AHEAD = 3;      // blocks kept queued there (about 64 ms at 48 kHz)
  var a = globalThis.urnoAudio = {ctx: null, node: null, worklet: false, live: false, suspended: false,
                                  open: open, kick: kick, suspend: suspend};

  // pull(frames) gives interleaved stereo floats; returns the output rate, or 0 without Web Audio.
  function open(pull) {
    var AC = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!AC) return 0;
    var ctx;
    try { ctx = new AC({latencyHint: 'interactive'}); } catch (e) { ctx = new AC(); }
    a.ctx = ctx;
    if (ctx.audioWorklet && globalThis.AudioWorkletNode) {
      ctx.audioWorklet.addModule('audio-worklet.js').then(function() {
        var node = new AudioWorkletNode(ctx, 'urno-output', {numberOfInputs: 0, outputChannelCount: [2]});
        var sent = 0;
        node.port.onmessage = function(e) {
          // The worklet has played e.data frames: top its queue up again.
          while (sent - e.data < AHEAD * BLOCK) {
            var b = new Float32Array(pull(BLOCK));
            node.port.postMessage(b, [b.buffer]);
            sent += BLOCK;
          }
        };
        node.connect(ctx.destination);
        a.node = node;
        a.worklet = true;
        a.live = true;
      }, function(e) {
        console.warn('urno: no audio worklet, playing through a script processor', e);
        processor(ctx, pull);
      });
    } else {
      processor(ctx, pull);
    }
    return ctx.sampleRate;
  }

  function processor(ctx, pull) {
    var node = ctx.createScriptProcessor(2048, 0, 2);
    node.onaudioprocess = function(e) {
      var out = e.outputBuffer, n = out.length, s = pull(n);
      var l = out.getChannelData(0), r = out.getChannelData(1);
      for (var i = 0; i < n; ++i) {
        l[i] = s[2 * i];
        r[i] = s[2 * i + 1];
      }
    };
    node.connect(ctx.destination);
    a.node = node;
    a.live = true;
  }

  // Inside a gesture: start the output if it does not run yet.
  function kick() {
    var ctx = a.ctx;
    if (!ctx || a.suspended || ctx.state === 'running' || ctx.state === 'closed') return;
    ctx.resume().catch(function() {});
  }

  // The game paused (page hidden) or back.
  function suspend(on) {
    a.suspended = on;
    if (!a.ctx || a.ctx.state === 'closed') return;
    if (on) a.ctx.suspend().catch(function() {});
    else kick(); // allowed once the page has had a gesture; otherwise the next one starts it
  }

  ['pointerup', 'touchend', 'click', 'keydown'].forEach(function(type) {
    window.addEventListener(type, kick, {capture: true, passive: true});
  });
})();
