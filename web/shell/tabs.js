// One game per browser, and a save that survives the storage under it.
//
// The save lives in IndexedDB, shared by every tab of the page's origin: two
// games writing it would undo each other's play. The tab that holds the lock
// "urno-save" (Web Locks; where those are missing, a lease in IndexedDB that
// its holder renews every second) reads the save and writes it; any other
// tab starts no game, writes nothing and offers to take the game over. On a
// take-over the holder, told through a BroadcastChannel, writes its last
// state, stops writing, lets go and says so.
//
// The writes themselves (FS.syncfs of the private folder) are retried when
// they fail; a store cleared under the running game is made again and
// everything the game holds written into it. While saving fails a small
// notice says so.
'use strict';
globalThis.urnoTabs = (function() {
  var LOCK = 'urno-save', LEASE_DB = 'urno-lease', LEASE_MS = 3000, RENEW_MS = 1000;
  var T = globalThis.urnoTexts;
  var id = Math.random().toString(36).slice(2) + Date.now().toString(36);
  var tabs = {
    state: 'waiting',    // waiting | owner | busy | stopped
    owner: false,
    mode: navigator.locks && navigator.locks.request ? 'locks' : 'lease',
    writes: 0,           // syncs that reached IndexedDB
    skipped: 0,          // syncs asked for while this tab did not hold the save
    failures: 0,         // syncs that failed (each is retried)
    recreated: 0,        // times the store was found gone and written again whole
    failing: false
  };
  var onOwner = [], release = null, leaseTimer = null, notice = null, failNotice = null;
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('urno-tabs') : null;

  // --- the notices ---------------------------------------------------------

  function panel(title, body, button, action) {
    hidePanel();
    notice = document.createElement('div');
    notice.id = 'tab-notice';
    notice.style.cssText = 'position:fixed;inset:0;z-index:20;display:flex;flex-direction:column;' +
      'align-items:center;justify-content:center;gap:16px;padding:24px;box-sizing:border-box;background:#000;' +
      'color:#fff;text-align:center;font:18px/1.5 DotGothic16,sans-serif;';
    var t = document.createElement('div');
    t.textContent = title;
    var b = document.createElement('div');
    b.textContent = body;
    b.style.cssText = 'color:#bbb;font-size:15px';
    notice.appendChild(t);
    notice.appendChild(b);
    if (button) {
      var go = document.createElement('button');
      go.id = 'tab-take-over';
      go.textContent = button;
      go.style.cssText = 'font:inherit;color:#fff;background:#7a3b12;border:3px solid #f0c040;' +
        'border-radius:0;padding:10px 20px;min-height:48px;cursor:pointer';
      go.addEventListener('click', action);
      notice.appendChild(go);
    }
    document.body.appendChild(notice);
  }

  function hidePanel() {
    if (notice) notice.remove();
    notice = null;
  }

  function showFailing(on) {
    if (on && !failNotice) {
      failNotice = document.createElement('div');
      failNotice.id = 'save-notice';
      failNotice.textContent = T.saveFailing;
      failNotice.style.cssText = 'position:fixed;left:50%;transform:translateX(-50%);z-index:15;' +
        'top:calc(env(safe-area-inset-top, 0px) + 6px);padding:4px 10px;background:rgba(120,0,0,0.85);' +
        'color:#fff;font:13px DotGothic16,sans-serif;pointer-events:none;white-space:nowrap';
      document.body.appendChild(failNotice);
    } else if (!on && failNotice) {
      failNotice.remove();
      failNotice = null;
    }
  }

  // --- holding the save ------------------------------------------------------

  function own() {
    if (tabs.owner) return;
    tabs.owner = true;
    tabs.state = 'owner';
    hidePanel();
    try { sessionStorage.removeItem('urno-take-over'); } catch (e) {}
    onOwner.splice(0).forEach(function(f) { f(); });
  }

  function busy() {
    if (tabs.owner || tabs.state === 'stopped') return;
    tabs.state = 'busy';
    panel(T.busyTitle, T.busyBody, T.takeOver, takeOver);
  }

  // Web Locks: the lock is held for the page's life (a promise never settled
  // unless the game is handed over); a tab that waits for it gets it when the
  // holder closes.
  function lockWithLocks() {
    navigator.locks.request(LOCK, {ifAvailable: true}, function(lock) {
      if (!lock) {
        busy();
        navigator.locks.request(LOCK, hold).catch(lost);
        return null;
      }
      return hold(lock);
    }).catch(lost);
  }

  // Taken from this tab by force (a take-over the holder did not answer).
  function lost() {
    if (tabs.owner) stop();
  }

  function hold(lock) {
    own();
    return new Promise(function(resolve) { release = resolve; });
  }

  // The lease: {id, until} in a database of its own, taken in one read-write
  // transaction (IndexedDB runs those one after the other), so two tabs never
  // both see it free.
  function leaseDb(then) {
    var req = indexedDB.open(LEASE_DB, 1);
    req.onupgradeneeded = function() { req.result.createObjectStore('lease'); };
    req.onsuccess = function() { then(req.result); };
    req.onerror = function() { then(null); };
  }

  // f(current lease or undefined) returns the lease to write, or null to leave it.
  function leaseUpdate(f, done) {
    leaseDb(function(db) {
      if (!db) return done(false);
      var ok = false;
      try {
        var tx = db.transaction('lease', 'readwrite'), store = tx.objectStore('lease'), get = store.get('save');
        get.onsuccess = function() {
          var next = f(get.result);
          if (next) { store.put(next, 'save'); ok = true; }
        };
        tx.oncomplete = function() { db.close(); done(ok); };
        tx.onerror = tx.onabort = function() { db.close(); done(false); };
      } catch (e) {
        db.close();
        done(false);
      }
    });
  }

  function mayTake(l) {
    return !l || l.id === id || l.to === id || l.until < Date.now();
  }

  function lockWithLease() {
    var shown = false;
    function attempt() {
      leaseUpdate(function(l) { return mayTake(l) ? {id: id, until: Date.now() + LEASE_MS} : null; }, function(ok) {
        if (tabs.state === 'stopped') return;
        if (ok) {
          clearInterval(leaseTimer);
          leaseTimer = setInterval(renew, RENEW_MS);
          own();
        } else if (!shown) {
          shown = true;
          busy();
        }
      });
    }
    function renew() {
      var lost = false;
      leaseUpdate(function(l) {
        if (l && l.id !== id && l.until >= Date.now()) { lost = true; return null; }
        return {id: id, until: Date.now() + LEASE_MS};
      }, function() { if (lost) stop(); });
    }
    attempt();
    leaseTimer = setInterval(function() { if (!tabs.owner) attempt(); }, RENEW_MS);
    // A tab that closes lets the next one in at once.
    window.addEventListener('pagehide', function() {
      if (tabs.owner) leaseUpdate(function(l) { return l && l.id === id ? {id: id, until: 0} : null; }, function() {});
    });
  }

  // --- handing the game over ---------------------------------------------

  function takeOver() {
    if (channel) channel.postMessage({take: id});
    if (tabs.mode === 'lease') {
      // A holder that does not answer (frozen, or no channel) loses the lease
      // when it stops renewing; one that answers hands it over at once.
      setTimeout(function() {
        if (!tabs.owner) leaseUpdate(function() { return {id: id, until: Date.now() + LEASE_MS}; }, function() {});
      }, LEASE_MS + RENEW_MS);
    } else {
      setTimeout(function() {
        if (tabs.owner) return;
        navigator.locks.request(LOCK, {steal: true}, hold).catch(lost);
      }, 3000);
    }
  }

  // The holder, asked for the game: its last state into IndexedDB, then it
  // writes nothing more, lets go, and says so.
  function handOver(to) {
    if (!tabs.owner) return;
    var g = globalThis.Module;
    try { if (g && g._urno_host_visibility) g._urno_host_visibility(0); } catch (e) {}
    flush(function() { stop(to); });
  }

  function stop(to) {
    if (tabs.state === 'stopped') return;
    tabs.owner = false;
    tabs.state = 'stopped';
    clearInterval(leaseTimer);
    if (release) release();
    release = null;
    if (tabs.mode === 'lease' && to)
      leaseUpdate(function(l) { return !l || l.id === id ? {id: id, to: to, until: Date.now() + LEASE_MS} : null; },
        function() {});
    var g = globalThis.Module;
    try { if (g && g.pauseMainLoop) g.pauseMainLoop(); } catch (e) {}
    showFailing(false);
    panel(T.stoppedTitle, T.stoppedBody, T.takeOver, function() {
      try { sessionStorage.setItem('urno-take-over', '1'); } catch (e) {}
      location.reload();
    });
    document.dispatchEvent(new Event('urno-tab-stopped'));
  }

  if (channel) channel.onmessage = function(e) { if (e.data && e.data.take && e.data.take !== id) handOver(e.data.take); };
  // A stopped tab stays paused: its game no longer wakes when shown.
  ['visibilitychange', 'pageshow', 'pagehide'].forEach(function(name) {
    window.addEventListener(name, function(e) { if (tabs.state === 'stopped') e.stopImmediatePropagation(); }, true);
  });

  // --- the file system's writes --------------------------------------------

  var sync = null, retryMs = 0;

  function mounts() {
    return typeof IDBFS === 'object' ? Object.keys(IDBFS.dbs) : [];
  }

  // IDBFS keeps its connection: a closed or deleted database is forgotten so
  // the next sync opens it anew (making it again if it was cleared).
  function forget(name) {
    var db = IDBFS.dbs[name];
    if (!db) return;
    delete IDBFS.dbs[name];
    try { db.close(); } catch (e) {}
  }

  function watch() {
    mounts().forEach(function(name) {
      var db = IDBFS.dbs[name];
      if (db.urnoWatched) return;
      db.urnoWatched = true;
      // Cleared under the game (the browser closes the connection) or about
      // to be deleted (another script asks to): write everything again.
      db.addEventListener('close', function() {
        if (IDBFS.dbs[name] === db) delete IDBFS.dbs[name];
        tabs.recreated++;
        later();
      });
      db.onversionchange = function() {
        forget(name);
        tabs.recreated++;
        setTimeout(later, 200);
      };
    });
  }

  function later() {
    if (tabs.owner) FS.syncfs(false, function() {});
  }

  // The room left for the save, as the browser tells it (the game reads it
  // as its free space): at the start and at most every 10 s of saving.
  var estimated = 0;
  function estimate() {
    if (!navigator.storage || !navigator.storage.estimate || Date.now() - estimated < 10000) return;
    estimated = Date.now();
    navigator.storage.estimate().then(function(e) {
      if (typeof e.quota === 'number') tabs.free = Math.max(0, e.quota - (e.usage || 0));
    }, function() {});
  }

  function write(cb) {
    sync.call(FS, false, function(err) {
      if (!err) {
        tabs.writes++;
        estimate();
        retryMs = 0;
        if (tabs.failing) { tabs.failing = false; showFailing(false); }
        watch();
        if (cb) cb(null);
        return;
      }
      console.warn('urno: saving to IndexedDB failed, trying again', err);
      tabs.failures++;
      tabs.failing = true;
      showFailing(tabs.owner);
      mounts().forEach(forget);
      retryMs = Math.min(retryMs ? retryMs * 2 : 250, 4000);
      // The caller hears back once the save is in: its later requests wait
      // meanwhile, and the next try writes the folder as it is then.
      setTimeout(function() {
        if (tabs.owner) write(cb);
        else if (cb) cb(null);
      }, retryMs);
    });
  }

  function flush(then) {
    if (!sync) return then();
    write(function() { then(); });
  }

  // Before the program's own start-up: reading the save waits until this tab
  // holds it; writing is dropped while it does not.
  function install() {
    sync = FS.syncfs;
    tabs.installed = true;
    estimate();
    FS.syncfs = function(populate, cb) {
      if (typeof populate === 'function') { cb = populate; populate = false; }
      if (populate) {
        if (tabs.owner) return sync.call(FS, true, cb);
        onOwner.push(function() { sync.call(FS, true, cb); });
        return;
      }
      if (!tabs.owner) {
        tabs.skipped++;
        if (cb) setTimeout(function() { cb(null); }, 0);
        return;
      }
      write(cb);
    };
  }

  var M = globalThis.Module = globalThis.Module || {};
  M.preRun = [].concat(M.preRun || []);
  // The runtime runs this list from its end: after the page's own reader.
  M.preRun.push(install);

  if (tabs.mode === 'locks') lockWithLocks(); else lockWithLease();
  // A tab that was handed over and asked for the game back takes it at once.
  try { if (sessionStorage.getItem('urno-take-over')) setTimeout(function() { if (!tabs.owner) takeOver(); }, 0); }
  catch (e) {}

  tabs.id = id;
  tabs.takeOver = takeOver;
  return tabs;
})();
