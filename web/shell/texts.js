// The page's own texts (the notices around the game). They are drawn in the
// game's font, so they live here where the font's character list reads them.
'use strict';
globalThis.urnoTexts = {
  busyTitle: 'このゲームはべつのタブで開いています',
  busyBody: 'このタブではセーブしません。',
  takeOver: 'このタブで遊ぶ',
  stoppedTitle: 'べつのタブでゲームを続けています',
  stoppedBody: 'このタブはセーブを止めました。',
  saveFailing: 'セーブできません。もう一度ためしています…',
  turnPhone: 'スマホを縦にしてください'
};
