#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame_handling/host_clock.hpp"
#include "screen_picture/page_dots.hpp"

// What the web host asks of its page: the clock, the waits, the canvas, the sound and the page's own
// settings. The page's script (page/page.js) holds the other side.
namespace cavedart::platform::web {

class WebHost;

// The page's steady clock: the time since the page began.
Nanoseconds pageNow();

// Returns control to the browser until `timeout` has passed (none: never) or the page wakes the program
// for a key, a lost focus or a new size, whichever comes first.
void waitForPage(std::optional<Nanoseconds> timeout);

// The keys go to this host from now on; to none after detachHost.
void attachHost(WebHost* host);
void detachHost();

// Puts the `shown` rectangle of these pixels (RGBA bytes, `width` a row) onto the canvas, which holds
// the `picture` rectangle of them.
void putPixels(const std::vector<std::uint32_t>& pixels, int width, int height, const dots::DotRect& picture,
               const dots::DotRect& shown);
struct PageSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PageSize&, const PageSize&) = default;
};
PageSize pageSize();
// Shows the canvas at this place and size in the play area, a canvas pixel to a CSS pixel.
void placeCanvas(const dots::DotRect& place);
void soundBeep();
// The game is paused, or goes on: the page says so beside the picture.
void showPaused(bool paused);
// The program waits for a typed key (an answer at a prompt), or no longer: the page offers its answers.
void awaitKeys(bool waiting);

// The value of the page address's `fps` parameter; none when it has none.
std::optional<std::string> framesPerSecondParameter();
// The font file's bytes, as the page fetched them.
std::vector<std::uint8_t> fontFileBytes();

// The recording the page was opened to replay; none for a game to play.
std::optional<std::string> flightToReplay();
// A line of the game's recording, as it is played; the page gathers them, and keeps the recording in the
// browser's storage when the game has ended (and at keepLastGame).
void recordedLine(std::string_view line);
// The page keeps the game's recording so far in the browser's storage, with `ending` after it: the
// game's last line as if it ended now, so that what is kept reads whole.
void keepLastGame(std::string_view ending);
// The game has ended: the recording of its longest flight, which the page keeps when it is the longest.
void keepLongestFlight(std::uint64_t flight_frames, const std::string& recording);

// The program has ended with this exit status, or could not start (a message for the player).
void reportEnd(int exitStatus);
void reportFailure(const char* message);

}  // namespace cavedart::platform::web
