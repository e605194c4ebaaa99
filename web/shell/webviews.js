// The web views of the browser build (see runtime/backend/web/HtmlPage.cpp
// and WebHost.cpp): each page is shown by the browser in a sandboxed frame
// over the canvas, and laid out once, hidden, to find its links' boxes.
'use strict';
globalThis.urnoWebViews = (function() {
  var frames = {}, tick = 0, layoutHost = null;

  function withBase(html, base) {
    var tag = '<base href="' + base.replace(/"/g, '&quot;') + '">';
    return /<head[^>]*>/i.test(html) ? html.replace(/<head[^>]*>/i, function(m) { return m + tag; }) : tag + html;
  }

  // The links of a page in a view of w x h CSS pixels: [[href, x, y, w, h], ...].
  // The page's own styles stay inside a shadow root; its html and body rules
  // apply to the root and to a body of its own.
  function links(html, base, w, h) {
    if (!layoutHost) {
      layoutHost = document.createElement('div');
      layoutHost.style.cssText = 'position:fixed;left:-20000px;top:0;visibility:hidden;overflow:hidden;pointer-events:none';
      document.body.appendChild(layoutHost);
      layoutHost.attachShadow({mode: 'open'});
    }
    layoutHost.style.width = w + 'px';
    layoutHost.style.height = h + 'px';
    var doc = new DOMParser().parseFromString(html, 'text/html');
    var css = '';
    doc.querySelectorAll('style').forEach(function(s) {
      css += s.textContent.replace(/(^|[\s,}])html\b/g, '$1:host').replace(/(^|[\s,}])body\b/g, '$1.page-body');
    });
    doc.querySelectorAll('script,style,link,meta,title').forEach(function(e) { e.remove(); });
    var root = layoutHost.shadowRoot;
    root.innerHTML = '<style>:host{display:block}.page-body{display:block;margin:8px}' + css + '</style>';
    var body = document.createElement('div');
    body.className = 'page-body';
    body.setAttribute('style', doc.body.getAttribute('style') || '');
    body.innerHTML = doc.body.innerHTML;
    root.appendChild(body);
    var top = layoutHost.getBoundingClientRect(), out = [];
    root.querySelectorAll('a[href]').forEach(function(a) {
      var href;
      try { href = new URL(a.getAttribute('href'), base).href; } catch (e) { return; }
      var r = a.getBoundingClientRect();
      if (r.width > 0 && r.height > 0) out.push([href, r.left - top.left, r.top - top.top, r.width, r.height]);
    });
    root.innerHTML = '';
    return out;
  }

  function begin() { ++tick; }

  // Page `id` shown at (x, y, w, h) device pixels of the canvas, laid out
  // for pageW x pageH CSS pixels.
  function show(host, id, x, y, w, h, pageW, pageH, html, base) {
    var f = frames[id];
    if (!f) {
      f = document.createElement('iframe');
      f.setAttribute('sandbox', '');
      f.setAttribute('scrolling', 'no');
      f.setAttribute('aria-label', 'web view');
      f.style.cssText = 'position:absolute;border:0;margin:0;padding:0;background:#fff;pointer-events:none;' +
                        'transform-origin:0 0;overflow:hidden';
      f.srcdoc = withBase(html(), base());
      document.getElementById('stage').appendChild(f);
      frames[id] = f;
    }
    var c = host.canvas, sx = c.clientWidth / host.dw, sy = c.clientHeight / host.dh;
    f.style.left = (c.offsetLeft + x * sx) + 'px';
    f.style.top = (c.offsetTop + y * sy) + 'px';
    f.style.width = pageW + 'px';
    f.style.height = pageH + 'px';
    f.style.transform = 'scale(' + (w * sx / pageW) + ',' + (h * sy / pageH) + ')';
    f.style.display = 'block';
    f.seen = tick;
  }

  function end() {
    for (var id in frames) {
      var f = frames[id];
      if (f.seen === tick) continue;
      f.style.display = 'none';
      if (tick - f.seen > 240) { f.remove(); delete frames[id]; }
    }
  }

  return {links: links, begin: begin, show: show, end: end, frames: frames};
})();
