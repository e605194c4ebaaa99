// The first visit: the page fetches the build's big files itself, so it can
// show how far they are (a bar in the game's own look, from the first
// second), and hands them to the game when they are in: the module to
// instantiateWasm, the library package to the file system's preloader, the
// font to the document. Then the game's script runs, and its first frame
// follows at once. The service worker is registered only now: it caches the
// files this page fetched (revalidated, not fetched again).
'use strict';
(function() {
  // Bytes of each file before the first frame; the build writes them in.
  var SIZES = {'urno.js': 0, 'urno.wasm': 0, 'urno-exnref.wasm': 0, 'urno.data': 0, 'DotGothic16-urno.woff2': 0}; // @BUILD_SIZES@
  // The module in the standard exception form where the engine takes it
  // (urno-wasm-pick.js), in the older form emscripten emits otherwise.
  var WASM = urnoWasmFile();
  var got = {}, wanted = {};
  var status = document.getElementById('status');
  var box = document.createElement('div'), fill = document.createElement('div'), label = document.createElement('div');
  box.id = 'progress';
  box.setAttribute('role', 'progressbar');
  box.setAttribute('aria-valuemin', '0');
  box.setAttribute('aria-valuemax', '100');
  box.appendChild(fill);
  label.id = 'progress-label';
  var style = document.createElement('style');
  // Square corners and hard edges as the game's panels: navy inside a gold frame.
  style.textContent =
    '#progress { width: 240px; height: 20px; border: 4px solid #f8d030; background: #101040;' +
    ' box-shadow: 0 0 0 4px #000, 0 0 0 8px #6a4a20; }' +
    '#progress > div { height: 100%; width: 0; background: #f8d030;' +
    ' background-image: linear-gradient(#fff8b0 0 4px, #f8d030 4px 16px, #c89010 16px); }' +
    '#progress-label { margin-top: 18px; color: #fff; font: bold 16px monospace; letter-spacing: 2px; text-align: center; }' +
    '#status { flex-direction: column; }';
  document.head.appendChild(style);
  if (status) {
    status.textContent = '';
    status.appendChild(box);
    status.appendChild(label);
  }

  function show() {
    var sum = 0, total = 0;
    for (var k in wanted) {
      total += SIZES[k] || 0;
      sum += Math.min(got[k] || 0, SIZES[k]);
    }
    var pct = total > 0 ? Math.floor(100 * sum / total) : 0;
    fill.style.width = pct + '%';
    box.setAttribute('aria-valuenow', String(pct));
    label.textContent = '読み込み中… ' + pct + '%';
  }
  // One file as bytes, counted as they arrive.
  function get(name) {
    wanted[name] = true;
    return fetch(name).then(function(r) {
      if (!r.ok) throw new Error(name + ': HTTP ' + r.status);
      if (!r.body || !r.body.getReader) {
        return r.arrayBuffer().then(function(b) { got[name] = b.byteLength; show(); return b; });
      }
      var reader = r.body.getReader(), parts = [], n = 0;
      function pump() {
        return reader.read().then(function(c) {
          if (c.done) {
            var out = new Uint8Array(n), o = 0;
            for (var i = 0; i < parts.length; ++i) { out.set(parts[i], o); o += parts[i].length; }
            return out.buffer;
          }
          parts.push(c.value);
          n += c.value.length;
          got[name] = n;
          show();
          return pump();
        });
      }
      return pump();
    });
  }

  function failed(e) {
    console.error('urno: loading failed', e);
    label.textContent = '読み込めませんでした（再読み込みしてください）';
  }

  var wasm = get(WASM);
  var data = get('urno.data');
  var script = get('urno.js');
  var font = get('DotGothic16-urno.woff2').then(function(b) { return new FontFace('DotGothic16', b).load(); })
    .catch(function() {
      // A browser without WOFF2: the same subset as TrueType.
      return get('DotGothic16-urno.ttf').then(function(b) { return new FontFace('DotGothic16', b).load(); });
    }).then(function(f) { document.fonts.add(f); });
  show();

  Module.instantiateWasm = function(imports, ready) {
    // The module's bytes are not kept once compiled (this closure outlives them).
    var bytes = wasm;
    wasm = null;
    bytes.then(function(b) { return WebAssembly.instantiate(b, imports); })
      .then(function(r) { ready(r.instance, r.module); }, failed);
    return {};
  };
  Promise.all([data, font, script]).then(function(r) {
    var pack = r[0];
    Module.getPreloadedPackage = function() { var p = pack; pack = null; return p; };
    // The game's script from the bytes already here (no second request);
    // its files are found beside the page.
    var s = document.createElement('script');
    s.text = new TextDecoder().decode(r[2]);
    document.body.appendChild(s);
    // A worker already there is asked for a newer build (registering the
    // same script again does not look for one).
    if ('serviceWorker' in navigator && location.protocol !== 'file:')
      navigator.serviceWorker.register('sw.js').then(function(reg) { return reg.update(); })
        .catch(function(e) { console.warn('urno: no offline play', e); });
  }, failed);
})();
