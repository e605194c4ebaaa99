// What a screen reader hears of the game: the page's live region (polite)
// reads the gold, the rate and the "while you were away" banner. The game
// reports once a second (web/Reader.cpp); the region changes only when the
// text is worth saying again (the banner, a new rate, or gold that has
// moved by a tenth), and never more often than every five seconds: what
// comes sooner waits for the gap, the banner's words with it.
'use strict';
(function() {
  const MIN_GAP_MS = 5000;
  let said = {gold: NaN, rate: '', away: ''}, saidAt = -Infinity, pending = null;
  function region() { return document.getElementById('reader'); }
  function worth(n) {
    if (n.away && n.away !== said.away) return true;
    if (n.rate !== said.rate) return true;
    if (!isFinite(said.gold)) return true;
    return Math.abs(n.gold - said.gold) >= Math.max(1, Math.abs(said.gold) * 0.1);
  }
  function say(n) {
    const r = region();
    if (!r) return;
    const parts = ['所持金 ' + n.goldText];
    // "17 G/秒" as one says it: "毎秒 17 G".
    if (n.rate) parts.push(n.rate.replace(/^(.*) G\/秒$/, '毎秒 $1 G'));
    if (n.away && n.away !== said.away) parts.push(n.away);
    r.textContent = parts.join('、');
    said = {gold: n.gold, rate: n.rate, away: n.away};
    saidAt = performance.now();
  }
  globalThis.urnoReader = {
    update(gold, goldText, rateText, awayText) {
      if (!goldText) return; // not on the game screen
      const n = {gold: gold, goldText: goldText, rate: rateText, away: awayText};
      if (!n.away) said.away = '';
      if (!worth(n)) return;
      if (performance.now() - saidAt >= MIN_GAP_MS) say(n);
      else pending = n;
    },
  };
  // What waited for the gap, said once the gap is over.
  setInterval(() => {
    if (pending && performance.now() - saidAt >= MIN_GAP_MS) {
      const n = pending;
      pending = null;
      if (worth(n)) say(n);
    }
  }, 1000);
})();
