// Which build of the module this engine runs: the standard WebAssembly
// exception form (try_table), or the older form emscripten emits, which
// engines still take but some warn about at every load. Decided by
// validating the smallest module with a try_table in it. Shared by the
// page and the service worker (which caches only the file the page uses).
'use strict';
function urnoWasmFile() {
  var tryTable = new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // header
    0x01, 0x04, 0x01, 0x60, 0x00, 0x00,                                           // type: () -> ()
    0x03, 0x02, 0x01, 0x00,                                                       // one function
    0x0a, 0x08, 0x01, 0x06, 0x00, 0x1f, 0x40, 0x00, 0x0b, 0x0b]);                  // try_table end end
  try {
    if (WebAssembly.validate(tryTable)) return 'urno-exnref.wasm';
  } catch (e) {
    // no WebAssembly.validate: the older form
  }
  return 'urno.wasm';
}
