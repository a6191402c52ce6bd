// Every way out of the window: its close button, signals, the break at the prompt, the end of
// standard input, a font that cannot be used, no display at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "frame_handling/console_text.hpp"
#include "tests/e2e/temporary_file.hpp"
#include "tests/e2e/window_session.hpp"
#include "tests/support/case_name.hpp"

namespace cavedart::e2e {
namespace {

// The font tests find the message box by this title, which tells it from the game's own window.
constexpr const char* boxTitle = "cavedart cannot start";

// How far a run is taken before it is ended: `flight` stops once flying() holds, `prompt` goes on
// to crash the ship and wait for the question.
enum class Moment { flight, prompt };

// One way to end a run and the exit status it must give. No real signal has the number 0, so 0 is
// free to stand for the close button.
struct EndCase {
  const char* name;
  Moment moment;
  int signal;  // 0: the window is closed
  int status;
};

class WindowEnds : public testing::TestWithParam<EndCase> {};

TEST_P(WindowEnds, AtOnceWithItsStatus) {
  WindowSession session;
  ASSERT_TRUE(session.flying()) << session.game.errorOutput();
  // The crash has to come after flying(): it steers with the arrow key and needs a window that
  // already takes keys.
  if (GetParam().moment == Moment::prompt) {
    ASSERT_TRUE(session.crashIntoCeiling());
  }
  if (GetParam().signal == 0) {
    session.game.closeWindow();
  } else {
    session.game.sendSignal(GetParam().signal);
  }
  EXPECT_EQ(session.game.waitForExit(), GetParam().status);
  // Read after the exit, so that words written while the game was ending count too.
  EXPECT_EQ(session.game.errorOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowEnds,
                         testing::Values(EndCase{"ClosedInFlight", Moment::flight, 0, 0},
                                         EndCase{"ClosedAtPrompt", Moment::prompt, 0, 0},
                                         EndCase{"TermInFlight", Moment::flight, SIGTERM, 143},
                                         EndCase{"HupInFlight", Moment::flight, SIGHUP, 129},
                                         EndCase{"QuitInFlight", Moment::flight, SIGQUIT, 131},
                                         EndCase{"IntAtPrompt", Moment::prompt, SIGINT, 130}),
                         caseName);

// As under nohup: the signals the window was started with ignored stay ignored.
TEST(WindowSignals, IgnoredAtTheStartTheyLetTheGameGoOnAndEscapeEndsItWith0) {
  WindowLaunch launch;
  launch.ignoredSignals = {SIGHUP, SIGTERM};
  WindowSession session(launch);
  ASSERT_TRUE(session.flying()) << session.game.errorOutput();
  session.game.sendSignal(SIGHUP);
  session.game.sendSignal(SIGTERM);
  std::this_thread::sleep_for(milliseconds{500});
  ASSERT_TRUE(session.game.running()) << "ended by a signal it was started with ignored";
  session.game.keys({"key", "Escape"});
  EXPECT_EQ(session.game.waitForExit(), 0);
  EXPECT_EQ(session.game.errorOutput(), "");
}

class WindowTwoSignals : public testing::TestWithParam<Moment> {};

// A second signal, again and again until the end, only hurries it: the recording is committed under
// its name with the status of the first.
TEST_P(WindowTwoSignals, ASecondAtAnyMomentOfTheEndLeavesTheRecordingWhole) {
  TemporaryFile file;
  WindowSession session(launchWith({"--record", file.path()}));
  ASSERT_TRUE(session.flying()) << session.game.errorOutput();
  if (GetParam() == Moment::prompt) {
    ASSERT_TRUE(session.crashIntoCeiling());
  }
  session.game.sendSignal(SIGHUP);
  session.game.sendSignalUntilEnded(SIGTERM, std::chrono::microseconds{200});
  EXPECT_EQ(session.game.waitForExit(), 129);
  const std::string recording = file.content();
  EXPECT_TRUE(recording.ends_with("\nend 129\n")) << recording;
}

INSTANTIATE_TEST_SUITE_P(Moments, WindowTwoSignals, testing::Values(Moment::flight, Moment::prompt),
                         [](const auto& test) {
                           return std::string(test.param == Moment::flight ? "InFlight" : "AtThePrompt");
                         });

struct LostCase {
  const char* name;
  Moment moment;
};

class WindowLosesDisplay : public testing::TestWithParam<LostCase> {};

TEST_P(WindowLosesDisplay, SaysSoInItsOwnWordsEndsWith1AndKeepsItsRecording) {
  TemporaryFile recording;
  WindowSession session(launchWith({"--record", recording.path()}));
  ASSERT_TRUE(session.flying()) << session.game.errorOutput();
  if (GetParam().moment == Moment::prompt) {
    ASSERT_TRUE(session.crashIntoCeiling());
  }
  const std::string name = session.display.name();
  session.display.stop();
  EXPECT_EQ(session.game.waitForExit(), 1);
  EXPECT_EQ(session.game.errorOutput(), "cavedart: lost the display (X connection to " + name + " broken)\n");
  const std::string kept = recording.content();
  EXPECT_TRUE(kept.starts_with("cavedart flight ") && kept.ends_with("\nend 1\n")) << kept;
}

INSTANTIATE_TEST_SUITE_P(Moments, WindowLosesDisplay,
                         testing::Values(LostCase{"InFlight", Moment::flight},
                                         LostCase{"AtPrompt", Moment::prompt}),
                         caseName);

TEST(WindowBreak, AtThePromptTheReportIsDrawnInTheWindowAndAKeyEndsWith130) {
  WindowLaunch launch;
  // Standard output is a terminal here, the case in which the report is held in the window until a
  // key is pressed.
  launch.outputTerminal = true;
  WindowSession session(launch);
  ASSERT_TRUE(session.flying()) << session.game.errorOutput();
  ASSERT_TRUE(session.crashIntoCeiling());
  session.game.keys({"key", "ctrl+c"});
  // The report is searched for over the whole page, so the test does not depend on the row where
  // it is drawn.
  EXPECT_TRUE(session.game.waitForPicture([](const Screenshot& shot) {
    return WindowView(shot).findText("*Break*", platform::ConsoleText::attribute).has_value();
  })) << "no *Break* in the window";
  // A game that does not wait for a key gets time to end before running() is asked.
  std::this_thread::sleep_for(milliseconds{300});
  ASSERT_TRUE(session.game.running()) << "ended without waiting for a key";
  EXPECT_EQ(session.game.terminalOutput(), "") << "written on the terminal while the window still shows it";
  session.game.keys({"key", "x"});
  // The same status as for SIGINT, 128 + 2, though the break came as a key press in the window.
  EXPECT_EQ(session.game.waitForExit(), 130);
  // Once the window has gone, the report stays readable on the terminal of standard output.
  EXPECT_NE(session.game.terminalOutput().find("*Break*"), std::string::npos);
}

TEST(WindowBreak, WithOutputToAFileTheReportGoesThereAndNothingWaits) {
  TemporaryFile output;
  WindowLaunch launch;
  launch.outputFile = output.path();
  WindowSession session(launch);
  ASSERT_TRUE(session.flying()) << session.game.errorOutput();
  ASSERT_TRUE(session.crashIntoCeiling());
  // No key follows the break, so a game that waited for one would not end by itself.
  session.game.keys({"key", "ctrl+c"});
  EXPECT_EQ(session.game.waitForExit(), 130);
  // Compared whole: the file holds the report and nothing else, not even a line end.
  EXPECT_EQ(output.content(), "*Break*");
}

// The first frame reads its keys from standard input until the input ends.
TEST(WindowInput, TheWindowIsServedWhileStandardInputWaitsAndItsEndEndsTheGame) {
  WindowLaunch launch;
  // The pipe stays open with nothing written to it, so a read of standard input neither gets a key
  // nor sees the end.
  launch.input = WindowLaunch::Input::pipe;
  {
    WindowSession session(launch);
    // Only the window is awaited, not flying(), which would need the cave and the ship to be
    // drawn.
    ASSERT_TRUE(session.game.findWindow()) << session.game.errorOutput();
    session.game.closeWindow();
    EXPECT_EQ(session.game.waitForExit(), 0) << "the window's close went unserved";
  }
  // The first run and its display are gone by now, as the block above ended them; this one is
  // ended by its input instead of its window.
  WindowSession session(launch);
  ASSERT_TRUE(session.game.findWindow()) << session.game.errorOutput();
  session.game.closeInput();
  EXPECT_EQ(session.game.waitForExit(), 0);
  EXPECT_EQ(session.game.errorOutput(), "");
}

TEST(WindowInput, OneThatCannotBeReadIsAnErrorWithStatus1) {
  WindowLaunch launch;
  launch.input = WindowLaunch::Input::unreadable;
  WindowSession session(launch);
  EXPECT_EQ(session.game.waitForExit(), 1);
  EXPECT_EQ(session.game.errorOutput(), "cavedart: cannot read standard input: Bad file descriptor\n");
}

// A font file that must be refused, and words that the message on standard error must contain.
struct FontCase {
  const char* name;
  const char* content;  // nullptr: no file at all
  const char* problem;
};

class WindowFont : public testing::TestWithParam<FontCase> {};

// Started with no terminal, as from a desktop launcher, the game shows why in a message box as well,
// and ends once it is closed.
TEST_P(WindowFont, ThatCannotBeUsedIsNamedInAMessageBoxAndEndsWith2) {
  TemporaryFile file(GetParam().content == nullptr ? "" : GetParam().content);
  const std::string path = GetParam().content == nullptr ? file.path() + ".missing" : file.path();
  WindowSession session(launchWith({"--window", "--font", path}));
  ASSERT_TRUE(session.game.findWindowTitled(boxTitle)) << "no message box; " << session.game.errorOutput();
  EXPECT_TRUE(session.game.running()) << "ended without waiting for the box";
  // The game's class, by which the desktop shows the box as the game's, with its icon
  EXPECT_EQ(session.game.windowClass(), "cavedart");
  session.game.closeWindow();
  EXPECT_EQ(session.game.waitForExit(), 2);
  const std::string error = session.game.errorOutput();
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().problem), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, WindowFont,
    testing::Values(FontCase{"Missing", nullptr, "missing"}, FontCase{"Empty", "", "not a PSF font"},
                    FontCase{"Truncated", "\x36\x04\x00\x08\xff\xff", "truncated"},
                    FontCase{"NoFont", "plain text, not a font at all", "not a PSF font"}),
    caseName);

// The box waits for a person, not for the end of the signals a game holds back.
TEST(WindowFontBox, EndsOnASignal) {
  WindowSession session(launchWith({"--window", "--font", "/nonexistent/font.psf"}));
  ASSERT_TRUE(session.game.findWindowTitled(boxTitle)) << "no message box; " << session.game.errorOutput();
  session.game.sendSignal(SIGTERM);
  EXPECT_EQ(session.game.waitForExit(), 143);
}

// Where a terminal shows standard error, nothing waits for a box to be closed.
TEST(WindowFontWithATerminal, IsNamedThereAloneAndEndsAtOnce) {
  WindowLaunch launch = launchWith({"--window", "--font", "/nonexistent/font.psf"});
  launch.outputTerminal = true;
  WindowSession session(launch);
  // Nothing in this test closes a window, so a message box would keep the game from ending.
  EXPECT_EQ(session.game.waitForExit(), 2) << "still running: a message box waits";
  EXPECT_NE(session.game.errorOutput().find("/nonexistent/font.psf"), std::string::npos);
}

TEST(WindowChoice, WithNoTerminalAndNoDisplayItSaysSoAndEndsWith2) {
  WindowLaunch launch;
  // The session still starts a virtual display, but the game is not told of it.
  launch.withDisplay = false;
  WindowSession session(launch);
  EXPECT_EQ(session.game.waitForExit(), 2);
  EXPECT_NE(session.game.errorOutput().find("no display"), std::string::npos) << session.game.errorOutput();

  // The same launch again, now with the window asked for by name, which calls for a different
  // message.
  launch.arguments = {"--window"};
  WindowSession asked(launch);
  EXPECT_EQ(asked.game.waitForExit(), 2);
  EXPECT_NE(asked.game.errorOutput().find("cannot play in a window"), std::string::npos)
      << asked.game.errorOutput();
}

// Nothing but the game's own words on standard error, where the libraries under SDL would add theirs.
TEST(WindowQuiet, WithNoSoundCardABeepIsSilence) {
  WindowLaunch launch;
  // ALSA itself, on a card that is nowhere, as on a machine without one
  launch.environment = {"SDL_AUDIODRIVER=alsa", "ALSA_CARD=cavedart-none"};
  WindowSession session(launch);
  ASSERT_TRUE(session.flying()) << session.game.errorOutput();
  ASSERT_TRUE(session.crashIntoCeiling());
  // Ctrl-G beeps at the prompt
  session.game.keys({"key", "ctrl+g", "sleep", "0.3", "key", "n", "Return"});
  // The 0.3 seconds between Ctrl-G and "n" leave time for the beep to be tried before the game is
  // told to end.
  EXPECT_EQ(session.game.waitForExit(), 0);
  EXPECT_EQ(session.game.errorOutput(), "");
}

TEST(WindowQuiet, WithNoDisplayAndNoRuntimeDirectoryOnlyTheGameSpeaks) {
  WindowLaunch launch = launchWith({"--window"});
  launch.withDisplay = false;
  launch.environment = {"XDG_RUNTIME_DIR="};
  WindowSession session(launch);
  EXPECT_EQ(session.game.waitForExit(), 2);
  // Compared whole and not searched, since the point is that no other line stands beside the
  // game's own.
  EXPECT_EQ(session.game.errorOutput(),
            "cavedart: cannot play in a window: no display: neither DISPLAY nor WAYLAND_DISPLAY names one\n");
}

TEST(WindowChoice, TheTerminalAskedForWithNoneToPlayOnIsTheOnlyFaultNamedAndEndsWith2) {
  WindowSession session(launchWith({"--terminal"}));
  EXPECT_EQ(session.game.waitForExit(), 2);
  const std::string error = session.game.errorOutput();
  EXPECT_NE(error.find("no terminal"), std::string::npos) << error;
  // The session does give the game a display, so a message that mentions one would name a fault
  // that is not there.
  EXPECT_EQ(error.find("display"), std::string::npos) << "a display is at hand: " << error;
}

TEST(WindowChoice, WithADisplayThatCannotBeReachedItNamesThatDisplayAndEndsWith2) {
  WindowLaunch launch;
  // Keeps the session's own display from the game, so that the DISPLAY set below is the one it
  // tries.
  launch.withDisplay = false;
  launch.environment = {"DISPLAY=:cavedart-none"};
  WindowSession session(launch);
  EXPECT_EQ(session.game.waitForExit(), 2);
  const std::string error = session.game.errorOutput();
  EXPECT_NE(error.find("DISPLAY=:cavedart-none"), std::string::npos) << error;
  // "neither" belongs to the message for no display named at all; here one is named but cannot be
  // opened, and the two must not be confused.
  EXPECT_EQ(error.find("neither"), std::string::npos) << error;
}

}  // namespace
}  // namespace cavedart::e2e
