// What a screen reader hears of the game: the page's live region (polite)
// reads the gold, the rate and the "while you were away" banner. The game
// reports once a second (web/Reader.cpp); the region changes only when the
// text is worth saying again (the banner, a new rate, or gold that has
// moved by a tenth), and never more often than every five seconds: what
// comes sooner waits for the gap, the banner's words with it.
'use strict';
(function() {
  const MIN_GAP_MS = 5000;
  // What was last said, and the last banner heard (said once, however long it stands).
  let said = {gold: NaN, rate: ''}, heardAway = '', saidAt = -Infinity, pending = null;
  function worth(n) {
    if (n.away && n.away !== heardAway) return true;
    if (n.rate !== said.rate) return true;
    if (!isFinite(said.gold)) return true;
    return Math.abs(n.gold - said.gold) >= Math.max(1, Math.abs(said.gold) * 0.1);
  }
  function say(n) {
    const r = document.getElementById('reader');
    if (!r) return;
    const parts = ['所持金 ' + n.goldText];
    // "17 G/秒" as one says it: "毎秒 17 G".
    if (n.rate) parts.push(n.rate.replace(/^(.*) G\/秒$/, '毎秒 $1 G'));
    if (n.away && n.away !== heardAway) parts.push(n.away);
    r.textContent = parts.join('、');
    said = {gold: n.gold, rate: n.rate};
    if (n.away) heardAway = n.away;
    saidAt = performance.now();
  }
  function flush() {
    if (!pending || performance.now() - saidAt < MIN_GAP_MS) return;
    const n = pending;
    pending = null;
    if (worth(n)) say(n);
  }
  globalThis.urnoReader = {
    update(gold, goldText, rateText, awayText) {
      if (!goldText) return; // not on the game screen
      const n = {gold: gold, goldText: goldText, rate: rateText, away: awayText};
      // Waiting for the gap: the newest numbers, and a banner not yet heard even if it has gone.
      if (pending) pending = {gold: n.gold, goldText: n.goldText, rate: n.rate, away: n.away || pending.away};
      else if (worth(n)) pending = n;
      flush();
    },
  };
  setInterval(flush, 1000);
})();
