// node's environment does not reach getenv() by itself: hand it over
// (URNO_ASSETS, XDG_DATA_HOME, ...).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  for (var k in process.env) ENV[k] = process.env[k];
});
