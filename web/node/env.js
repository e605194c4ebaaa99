// node's environment does not reach getenv() by itself: hand it over
// (URNO_ASSETS, XDG_DATA_HOME, ...).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  for (var k in process.env) ENV[k] = process.env[k];
  // The library beside the program (scripts/web.sh puts it there), unless
  // the caller names another.
  if (!process.env.URNO_ASSETS) ENV.URNO_ASSETS = require('path').join(__dirname, 'assets');
});
