// The phone's shape: how the game's canvas sits in the page.
//
// Crisp pixels at every size: the game is scaled by the largest whole factor
// in device pixels with hard edges and only what is left over is smoothed,
// so every stroke comes out the same width (a nearest-neighbour scale by
// 1.83 would draw one line 1 pixel wide and the next 2). At a whole factor
// the canvas is shown as it is; below 2 the browser smooths it; from 2 up a
// second canvas holds the whole-factor copy, which the browser then smooths
// the rest of the way.
//
// A touch device held sideways sees a "turn your phone" picture; the game
// (640 wide, as tall as the phone in portrait) starts only upright, so that a
// page opened sideways still fills the phone once it is turned.
'use strict';
globalThis.urnoShape = (function() {
  var T = globalThis.urnoTexts;
  var shape = {factor: 0, smooth: false, turned: false};
  var view = null, copyCtx = null;

  function touch() {
    return (window.matchMedia && matchMedia('(pointer: coarse)').matches) || navigator.maxTouchPoints > 0;
  }

  function sideways() {
    return touch() && window.innerWidth > window.innerHeight;
  }

  // --- the fit ---------------------------------------------------------------

  function place(el, left, top, w, h) {
    el.style.left = left + 'px';
    el.style.top = top + 'px';
    el.style.width = w + 'px';
    el.style.height = h + 'px';
  }

  function fit() {
    var host = globalThis.urnoHost;
    if (!host) return;
    var canvas = host.canvas, box = document.getElementById('stage');
    var w = box.clientWidth, h = box.clientHeight, dpr = window.devicePixelRatio || 1;
    if (!w || !h) return;
    var s = Math.min(w / host.dw, h / host.dh);      // CSS pixels per game pixel
    var dev = s * dpr, k = Math.max(1, Math.floor(dev + 1e-3));
    var whole = Math.abs(dev - Math.round(dev)) < 1e-3 && dev >= 1;
    shape.factor = k;
    shape.smooth = !whole;
    var cw = host.dw * s, ch = host.dh * s, left = (w - cw) / 2, top = (h - ch) / 2;
    place(canvas, left, top, cw, ch);
    canvas.style.imageRendering = whole ? 'pixelated' : 'auto';
    if (!whole && k >= 2) {
      makeView(host, k);
      place(view, left, top, cw, ch);
      canvas.style.opacity = '0';
    } else if (view) {
      view.remove();
      view = copyCtx = null;
      canvas.style.opacity = '';
    }
  }

  // The whole-factor copy over the game's canvas (which keeps the input).
  function makeView(host, k) {
    if (view && view.width === host.dw * k && view.height === host.dh * k) return;
    if (!view) {
      view = document.createElement('canvas');
      view.id = 'screen-view';
      view.style.cssText = 'position:absolute;pointer-events:none;image-rendering:auto';
      host.canvas.parentNode.appendChild(view);
      copyCtx = view.getContext('2d', {alpha: false});
      watchPuts(host);
    }
    view.width = host.dw * k;
    view.height = host.dh * k;
    copyCtx.imageSmoothingEnabled = false;
    copyCtx.drawImage(host.canvas, 0, 0, view.width, view.height);
  }

  // What the game puts on its canvas is copied, rectangle by rectangle.
  function watchPuts(host) {
    if (host.ctx.urnoWatched) return;
    host.ctx.urnoWatched = true;
    var put = host.ctx.putImageData;
    host.ctx.putImageData = function(img, dx, dy, x, y, w, h) {
      put.apply(this, arguments);
      if (!view) return;
      if (arguments.length < 7) { x = 0; y = 0; w = img.width; h = img.height; }
      var k = view.width / host.dw, sx = dx + x, sy = dy + y;
      copyCtx.drawImage(host.canvas, sx, sy, w, h, sx * k, sy * k, w * k, h * k);
    };
  }

  // --- sideways --------------------------------------------------------------

  var turn = null, waiting = false;

  // The picture: a phone on its side, an arrow, the phone upright, in the
  // game's own pixel look (one canvas pixel per art pixel, scaled whole).
  function drawTurn(c) {
    var g = c.getContext('2d'), W = 56, H = 30;
    c.width = W;
    c.height = H;
    g.fillStyle = '#000';
    g.fillRect(0, 0, W, H);
    function phone(x, y, w, h) {
      g.fillStyle = '#f0c040';
      g.fillRect(x, y, w, h);
      g.fillStyle = '#7a3b12';
      g.fillRect(x + 1, y + 1, w - 2, h - 2);
      g.fillStyle = '#2a6fd0';
      var side = w > h;
      g.fillRect(x + (side ? 3 : 2), y + (side ? 2 : 3), w - (side ? 6 : 4), h - (side ? 4 : 6));
      // a coin on the screen
      g.fillStyle = '#f0c040';
      var cx = x + (w >> 1) - 1, cy = y + (h >> 1) - 1;
      g.fillRect(cx, cy - 1, 2, 4);
      g.fillRect(cx - 1, cy, 4, 2);
    }
    phone(2, 9, 20, 12);
    phone(40, 3, 12, 20);
    // the arrow: an arc over the middle, then its head
    g.fillStyle = '#fff';
    [[25, 12], [26, 11], [27, 10], [28, 10], [29, 10], [30, 10], [31, 11], [32, 12], [33, 13], [33, 14]]
      .forEach(function(p) { g.fillRect(p[0], p[1], 1, 1); });
    g.fillRect(31, 14, 5, 1);
    g.fillRect(32, 15, 3, 1);
    g.fillRect(33, 16, 1, 1);
  }

  function showTurn(on) {
    shape.turned = on;
    if (on && !turn) {
      turn = document.createElement('div');
      turn.id = 'turn-notice';
      turn.style.cssText = 'position:fixed;inset:0;z-index:30;background:#000;display:flex;flex-direction:column;' +
        'align-items:center;justify-content:center;gap:14px;color:#fff;font:18px DotGothic16,sans-serif;';
      var pic = document.createElement('canvas');
      drawTurn(pic);
      var dpr = window.devicePixelRatio || 1;
      var k = Math.max(1, Math.floor(Math.min(window.innerWidth * 0.5, window.innerHeight * 0.5 * 56 / 30) * dpr / 56));
      pic.style.cssText = 'image-rendering:pixelated;width:' + (56 * k / dpr) + 'px;height:' + (30 * k / dpr) + 'px';
      var t = document.createElement('div');
      t.textContent = T.turnPhone;
      turn.appendChild(pic);
      turn.appendChild(t);
      document.body.appendChild(turn);
    } else if (!on && turn) {
      turn.remove();
      turn = null;
    }
  }

  function changed() {
    var side = sideways();
    showTurn(side);
    if (!side && waiting) {
      waiting = false;
      removeRunDependency('urno-portrait');
    }
    fit();
  }

  window.addEventListener('resize', changed);
  window.addEventListener('orientationchange', changed);
  if (window.matchMedia) matchMedia('(orientation: portrait)').addEventListener('change', changed);
  showTurn(sideways());

  // The game's size comes from the phone's shape at its start: upright only.
  var M = globalThis.Module = globalThis.Module || {};
  M.preRun = [].concat(M.preRun || []);
  M.preRun.push(function() {
    if (sideways()) {
      waiting = true;
      addRunDependency('urno-portrait');
    }
  });
  // Once the game's canvas is in place, the fit is this file's.
  var started = M.onRuntimeInitialized;
  M.onRuntimeInitialized = function() {
    if (started) started.apply(this, arguments);
    fit();
  };

  shape.fit = fit;
  return shape;
})();
