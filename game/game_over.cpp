/*
 * Asks on the crash screen whether to go on, then ends the program or returns into the unfinished
 * frame.
 */
#include "game/game_over.hpp"

#include <string>

#include "console/line_input.hpp"
#include "runtime/program_end.hpp"

namespace cavedart {

void gameOver(TextScreen& screen, Keyboard& keyboard) {
  // The crashed frame is on page 1 and not yet copied to page 0, so page 1 itself is shown.
  screen.setTextMode(0, omitted, 1, 1);
  screen.setColor(15);
  screen.locate(20, 15, 0);
  screen.printLine("GAME OVER!");
  screen.locate(22, 12, 0);
  constexpr PromptStyle answerOnTheNextRow{.noQuestionMark = true, .stayOnLine = false};
  const std::string answer = inputItems(screen, keyboard, "Play again?(y/n)", answerOnTheNextRow, 1).front();
  if (compareStrings(answer, "n") == 0) endProgram();
}

}  // namespace cavedart
