/*
 * Hosts the game on a web page, taking keys from the page's events and drawing the picture as dots
 * on a canvas. Both waits present first and then hand control to the page through waitForPage; a
 * known key sets `keysArrived_`, which ends waitForInput. The page's clock runs in milliseconds
 * and the pace in nanoseconds, so times are converted between them.
 */
#include "platform/web/web_host.hpp"

#include <cmath>

#include "platform/dots/picture_fit.hpp"
#include "platform/physical_keys/usb_hid_keys.hpp"

namespace cavedart::platform::web {
namespace {

constexpr double nsPerMs = 1e6;

}  // namespace

WebHost::WebHost(const dots::Font& font, double frame_ms)
    : pace_(std::llround(frame_ms * nsPerMs)), start_ms_(pageNow_ms()), dots_(font) {
  attachHost(this);
}

WebHost::~WebHost() {
  detachHost();
  // What the program wrote last, the report or the return prompt, stays on the page.
  present();
}

void WebHost::keyEvent(std::string_view code, KeyAction action, char32_t text) {
  // A key a PC keyboard does not have (a media key, say) sends nothing.
  std::optional<std::uint16_t> usage = usageOfKeyCode(code);
  if (!usage) return;
  keys_.handle(PhysicalKeyEvent{*usage, action, text});
  keysArrived_ = true;
}

void WebHost::pollAtSample(KeyboardSink& sink) {
  const double due_ms = static_cast<double>(pace_.due_ns()) / nsPerMs;
  present();
  // The clock is read again after each wait, so one that ends early does not bring the sample
  // forward.
  for (double now_ms = pageNow_ms(); now_ms < due_ms; now_ms = pageNow_ms()) {
    waitForPage(due_ms - now_ms);
  }
  // The pace is given the time the sample was really taken, which may be later than it was due.
  pace_.frameTaken(std::llround(pageNow_ms() * nsPerMs));
  queue_.deliverAtSample(sink);
}

void WebHost::waitForInput() {
  keysArrived_ = false;
  while (!keysArrived_) {
    present();
    waitForPage(untilBlinkChange_ms());
  }
}

void WebHost::writeOutputByte(std::uint8_t byte) {
  writeConsole(byte);
}

void WebHost::present() {
  if (PageSize size = pageSize(); size != placedFor_) {
    placeCanvas(dots::fitPicture(size.width, size.height));
    placedFor_ = size;
  }
  if (beeps_.take()) soundBeep();
  // The beep comes before this return, so it sounds even with no picture kept.
  if (!shown_.kept()) return;
  dots::DotRect rect = dots_.draw(shown_.toDraw(), dots::blinkPhaseAt(sinceStart()));
  if (!rect.empty()) putDots(dots_.dots(), rect);
}

std::chrono::nanoseconds WebHost::sinceStart() const {
  std::chrono::duration<double, std::milli> since_ms(pageNow_ms() - start_ms_);
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since_ms);
}

double WebHost::untilBlinkChange_ms() const {
  // With nothing blinking there is no change to wait for, and -1 says so.
  if (!dots_.blinks()) return -1;
  std::chrono::nanoseconds since = sinceStart();
  std::chrono::duration<double, std::milli> wait = dots::nextBlinkChange(since) - since;
  return wait.count();
}

}  // namespace cavedart::platform::web
