#pragma once

namespace rt {
class Runtime;
}

namespace urno_web {

// The game's sounds in the page, rendered from their scores by the
// synthesiser's worker (web/shell/scores.js, web/synth): no WAV file is
// made, and each sound is held once, as the 16-bit samples the mixer plays.
// The short effects are rendered at the start and kept; a music is rendered
// when it is first asked for and let go when it stops (one plays at a time).
// A sound asked for before its samples are in plays silent until they
// arrive, at its right place: no frame ever waits for the synthesiser.
void installScores(rt::Runtime& runtime);

}  // namespace urno_web
