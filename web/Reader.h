#pragma once

namespace rt {
class Runtime;
}

namespace urno_web {

// What a screen reader says of the game: the gold and the rate as the info
// bar shows them, and the "while you were away" banner while it stands,
// handed to the page's live region (web/shell/reader.js), which decides
// when it is worth saying. Once a second of play, from the frame loop.
void installReader(rt::Runtime& runtime);

}  // namespace urno_web
