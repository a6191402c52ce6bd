/*
 * Joins the program to the browser page: pixels, waits, beeps, pause state and recordings go out,
 * and the page's size, font and parameters come in. Each public function turns its C++ values into
 * numbers and memory addresses and hands them to short JavaScript bodies. Data whose size only the
 * page knows takes two calls, one for the length and one that copies into a buffer allocated here
 * in between. Only pageWait is asynchronous: it suspends the C++ caller until the page's promise
 * settles, while the other calls return straight away.
 */
#include "hosts/web/page_bridge.hpp"

#include <emscripten.h>

#include <chrono>

// The other side of each call is the page's script, page/page.js: the object `page` it starts the
// program with, which the program keeps as `Module.page`.
namespace {

// clang-format off
EM_ASYNC_JS(void, pageWait, (double timeout_ms), {
  await Module.page.wait(timeout_ms);
});
EM_JS(void, pageAttach, (void* host), { Module.page.attach(host); });
// `pixels` arrives as a byte offset into the program's memory. The buffer is looked up afresh on
// each call, because memory that grows gets a new buffer and the old one is detached.
EM_JS(void, pagePutPixels, (const void* pixels, int width, int height, int left, int top, int x, int y, int w, int h), {
  Module.page.putPixels(HEAPU8.buffer, pixels, width, height, left, top, x, y, w, h);
});
EM_JS(int, pageWidth, (), { return Module.page.size().width; });
EM_JS(int, pageHeight, (), { return Module.page.size().height; });
EM_JS(void, pagePlaceCanvas, (int x, int y, int w, int h), { Module.page.placeCanvas(x, y, w, h); });
EM_JS(void, pageBeep, (), { Module.page.beep(); });
EM_JS(void, pageShowPaused, (int paused), { Module.page.showPaused(paused !== 0); });
EM_JS(void, pageAwaitKeys, (int waiting), { Module.page.awaitKeys(waiting !== 0); });
// Tells a missing parameter (-1) from an empty one (0). The length is in UTF-8 bytes, not
// JavaScript characters, as it sizes a C++ buffer.
EM_JS(int, pageParameterLength, (const char* name), {
  const text = new URLSearchParams(location.search).get(UTF8ToString(name));
  return text === null ? -1 : lengthBytesUTF8(text);
});
// Copies the value's bytes and a NUL after them: `size` is the length above and one.
EM_JS(void, pageParameter, (const char* name, char* value, int size), {
  stringToUTF8(new URLSearchParams(location.search).get(UTF8ToString(name)), value, size);
});
EM_JS(int, pageFontSize, (), { return Module.page.font.length; });
EM_JS(void, pageCopyFont, (std::uint8_t* bytes), { HEAPU8.set(Module.page.font, bytes); });
// Anything but a string, undefined and null included, counts as no flight; an empty string is
// still a flight, of length 0.
EM_JS(int, pageFlightLength, (), {
  const text = Module.page.flightToReplay;
  return typeof text === 'string' ? lengthBytesUTF8(text) : -1;
});
EM_JS(void, pageCopyFlight, (char* text, int size), { stringToUTF8(Module.page.flightToReplay, text, size); });
// The explicit length lets a string_view without a closing NUL cross; UTF8ToString would still
// stop early at a NUL inside the text.
EM_JS(void, pageRecorded, (const char* line, int length), { Module.page.recorded(UTF8ToString(line, length)); });
EM_JS(void, pageKeepLastGame, (const char* ending, int length), {
  Module.page.keepLastGame(UTF8ToString(ending, length));
});
EM_JS(void, pageKeepLongest, (double frames, const char* text, int length), {
  Module.page.keepLongest(frames, UTF8ToString(text, length));
});
EM_JS(void, pageEnded, (int status), { Module.page.ended(status); });
// No length crosses here, so the message must end in a NUL.
EM_JS(void, pageFailed, (const char* message), { Module.page.failed(UTF8ToString(message)); });
// clang-format on

}  // namespace

namespace cavedart::platform::web {

// The browser's clock gives fractional milliseconds, which the cast keeps down to whole
// nanoseconds: 1.5 ms becomes 1,500,000 ns.
Nanoseconds pageNow() {
  return std::chrono::duration_cast<Nanoseconds>(
      std::chrono::duration<double, std::milli>(emscripten_get_now()));
}

// No timeout crosses as -1, which keeps it apart from a timeout of zero.
void waitForPage(std::optional<Nanoseconds> timeout) {
  // The page's timers count in milliseconds, a fraction of one too.
  pageWait(timeout ? std::chrono::duration<double, std::milli>(*timeout).count() : -1);
}

// Only the address crosses, and it keeps nothing alive: the host's owner has to see to its
// lifetime.
void attachHost(WebHost* host) {
  pageAttach(host);
}

void detachHost() {
  pageAttach(nullptr);
}

// Of `picture` only the corner is passed on, of `shown` the corner and the size.
void putPixels(const std::vector<std::uint32_t>& pixels, int width, int height, const dots::DotRect& picture,
               const dots::DotRect& shown) {
  pagePutPixels(pixels.data(), width, height, picture.x, picture.y, shown.x, shown.y, shown.width,
                shown.height);
}

PageSize pageSize() {
  return PageSize{pageWidth(), pageHeight()};
}

void placeCanvas(const dots::DotRect& place) {
  pagePlaceCanvas(place.x, place.y, place.width, place.height);
}

void soundBeep() {
  pageBeep();
}

void showPaused(bool paused) {
  pageShowPaused(paused ? 1 : 0);
}

void awaitKeys(bool waiting) {
  pageAwaitKeys(waiting ? 1 : 0);
}

std::optional<std::string> framesPerSecondParameter() {
  const int length = pageParameterLength("fps");
  if (length < 0) return std::nullopt;
  // Every byte of it, a NUL among them, so that what is checked is what the address says.
  std::string value(static_cast<std::size_t>(length) + 1, '\0');
  // With "?fps=60" the length is 2: three bytes are allocated, stringToUTF8 fills them with "60"
  // and its NUL, and the resize drops the NUL.
  pageParameter("fps", value.data(), length + 1);
  value.resize(static_cast<std::size_t>(length));
  return value;
}

// Raw bytes need no room for a NUL, so the buffer is exactly the font's length.
std::vector<std::uint8_t> fontFileBytes() {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pageFontSize()));
  pageCopyFont(bytes.data());
  return bytes;
}

std::optional<std::string> flightToReplay() {
  const int length = pageFlightLength();
  if (length < 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  pageCopyFlight(text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void recordedLine(std::string_view line) {
  pageRecorded(line.data(), static_cast<int>(line.size()));
}

void keepLastGame(std::string_view ending) {
  pageKeepLastGame(ending.data(), static_cast<int>(ending.size()));
}

// The count crosses as a double, JavaScript's own number type, exact up to 2^53 frames.
void keepLongestFlight(std::uint64_t flight_frames, const std::string& recording) {
  pageKeepLongest(static_cast<double>(flight_frames), recording.data(), static_cast<int>(recording.size()));
}

void reportEnd(int exitStatus) {
  pageEnded(exitStatus);
}

void reportFailure(const char* message) {
  pageFailed(message);
}

}  // namespace cavedart::platform::web
