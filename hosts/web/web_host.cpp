#include "hosts/web/web_host.hpp"

#include <algorithm>

#include "frame_handling/next_wake.hpp"
#include "keyboard/physical_keys/usb_hid_keys.hpp"

namespace cavedart::platform::web {

WebHost::WebHost(const dots::Font& font, Nanoseconds frameTime)
    : pace_(frameTime), frameTime_(frameTime), served_(pageNow()), start_(pageNow()), dots_(font) {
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

void WebHost::typeControl(Control control) {
  const ControlSource typing{ControlSource::Kind::typing, 0};
  holdControls(typing, controlSetOf(control));
  holdControls(typing, ControlSet());
}

void WebHost::padReading(int pad, std::uint32_t buttons, double stickX, double stickY) {
  PadReading reading{{}, stickX, stickY};
  for (int index = 0; index < 32; ++index) {
    std::optional<PadButton> button = standardPadButton(index);
    if (button && ((buttons >> index) & 1U)) reading.press(*button, true);
  }
  holdControls(ControlSource{ControlSource::Kind::pad, pad}, padControls(reading));
}

void WebHost::typeCharacter(char32_t character) {
  std::optional<PhysicalKeyEvent> key = keyTyping(character);
  if (!key) return;
  keys_.handle(*key);
  keys_.handle(PhysicalKeyEvent{key->usage, KeyAction::release});
  keysArrived_ = true;
}

void WebHost::focusLost() {
  letGoOnFocusLoss(held_, keys_);
}

void WebHost::poll(KeyboardSink& sink) {
  // A program that only polls (a replay working through a long step) still gives the page its turn
  // once a frame, so that the page is drawn and hears its keys.
  if (pageNow() - served_ >= frameTime_) {
    present();
    givePageTurn(Nanoseconds{0});
  }
  queue_.deliverStrokes(sink);
}

void WebHost::pollAtSample(KeyboardSink& sink) {
  const Nanoseconds due = pace_.due();
  present();
  while (paused()) {
    givePageTurn(untilRepeat());
    present();
  }
  for (Nanoseconds now = pageNow(); now < due; now = pageNow()) {
    Nanoseconds wait = due - now;
    if (std::optional<Nanoseconds> repeat = untilRepeat()) wait = std::min(wait, *repeat);
    givePageTurn(wait);
  }
  pace_.frameTaken(pageNow());
  queue_.deliverAtSample(sink);
}

void WebHost::waitForInput() {
  keysArrived_ = false;
  awaitKeys(true);
  while (!keysArrived_) {
    present();
    const Nanoseconds now = sinceStart();
    // A paused game's picture stands still: the page wakes only for input
    const std::optional<Nanoseconds> blink = paused() ? std::nullopt : dots_.nextBlinkChangeAfter(now);
    givePageTurn(NextWake().notAfter(blink).notAfter(held_.nextRepeat()).after(now));
  }
  awaitKeys(false);
}

void WebHost::writeOutputByte(std::uint8_t byte) {
  writeConsole(byte);
}

void WebHost::present() {
  if (PageSize size = pageSize(); size != placedFor_) {
    map_ = dots::PixelMap(size.width, size.height);
    pixels_.assign(
        static_cast<std::size_t>(map_.outputWidth()) * static_cast<std::size_t>(map_.outputHeight()), 0);
    placeCanvas(map_.picture());
    placedFor_ = size;
    // A canvas given a new size is blank
    wholeDue_ = true;
  }
  if (beeps_.take()) soundBeep();
  if (paused() != pageSaysPaused_) {
    pageSaysPaused_ = paused();
    showPaused(pageSaysPaused_);
  }
  if (!shown_.kept()) return;
  if (!paused()) phase_ = dots::blinkPhaseAt(sinceStart());
  const dots::DotRect changed = dots_.draw(shown_.toDraw(), phase_);
  if (wholeDue_) {
    showDots(dots::DotRect{0, 0, dots::PageDots::width, dots::PageDots::height});
    wholeDue_ = false;
  } else if (!changed.empty()) {
    for (const dots::DotRect& area : dots_.changedAreas()) showDots(area);
  }
}

void WebHost::showDots(const dots::DotRect& area) {
  map_.draw(dots_.dots(), area, dots::PixelFormat{}, pixels_.data(), map_.outputWidth());
  if (const dots::DotRect shown = map_.pixelsOf(area); !shown.empty()) {
    putPixels(pixels_, map_.outputWidth(), map_.outputHeight(), map_.picture(), shown);
  }
}

void WebHost::givePageTurn(std::optional<Nanoseconds> timeout) {
  waitForPage(timeout);
  served_ = pageNow();
  held_.advance(sinceStart());
}

std::optional<Nanoseconds> WebHost::untilRepeat() const {
  return NextWake().notAfter(held_.nextRepeat()).after(sinceStart());
}

}  // namespace cavedart::platform::web
