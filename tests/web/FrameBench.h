#pragma once

namespace urno_web_test {

// Puts the running game on its busiest screen, the one the frame benches
// measure: the opening and the tutorial behind, boss mode, all 14 floors
// open with 27 devices each, the game screen showing.
void fillGameScreen();

}  // namespace urno_web_test
