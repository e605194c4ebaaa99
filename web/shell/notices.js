// The game's notices in the browser (runtime/backend/web/WebNotices.cpp):
// shown through the service worker's registration, timed here, since a
// hidden page runs no frames. Only while the page lives: a closed tab would
// need a push service to be woken.
'use strict';
(function() {
  const timers = {};
  let asking = false;
  function allowed() {
    return 'Notification' in globalThis && Notification.permission === 'granted' && 'serviceWorker' in navigator;
  }
  function show(id, title, body) {
    return navigator.serviceWorker.ready.then((r) =>
      r.showNotification(title, {body: body, tag: 'urno-' + id, icon: 'icons/urno-192.png', lang: 'ja'}));
  }
  globalThis.urnoNotices = {
    at(id, delayMs, title, body) {
      if (!allowed()) return false;
      this.cancel(id);
      timers[id] = setTimeout(() => { delete timers[id]; show(id, title, body).catch(() => {}); }, delayMs);
      return true;
    },
    // Taken back when the game comes in front: the one waiting, and one
    // still on screen that the player can now see for themselves.
    cancel(id) {
      if (timers[id] !== undefined) clearTimeout(timers[id]);
      delete timers[id];
      if (!('serviceWorker' in navigator)) return;
      navigator.serviceWorker.getRegistration().then((r) => r && r.getNotifications({tag: 'urno-' + id}))
        .then((ns) => (ns || []).forEach((n) => n.close())).catch(() => {});
    },
    // The browser asks only at a touch: at the player's next one, asked once
    // however often the game finds a switch on.
    ask() {
      if (!('Notification' in globalThis) || Notification.permission !== 'default' || asking) return;
      asking = true;
      document.addEventListener('pointerup', () => {
        asking = false;
        Notification.requestPermission().catch(() => {});
      }, {once: true});
    },
  };
})();
