/*
 * Counts what an X server draws on one display and notes when the first picture with colour came.
 * The constructor opens the connection and subscribes to damage on the root window, then a thread
 * in watch() turns the notifications into totals. Callers read those totals under mutex_ and never
 * touch the connection, which belongs to the thread until the destructor has joined it.
 */
#include "bench/x_damage.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <stdexcept>
#include <vector>

namespace cavedart::bench {
namespace {

// A window's drawing of one picture comes in a burst; pictures at the game's pace are 55 ms apart.
constexpr std::chrono::milliseconds pictureGap{10};

Display* asDisplay(void* display) {
  return static_cast<Display*>(display);
}

// Whether the root window shows anything but black in the area.
bool showsColour(Display* display, const XRectangle& area) {
  if (area.width == 0 || area.height == 0) return false;
  XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, area.width, area.height,
                            AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool colour = false;
  for (int y = 0; y < area.height && !colour; ++y) {
    for (int x = 0; x < area.width && !colour; ++x) colour = XGetPixel(image, x, y) != 0;
  }
  XDestroyImage(image);
  return colour;
}

}  // namespace

DamageWatch::DamageWatch(const std::string& displayName) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) throw std::runtime_error("cannot open the display " + displayName);
  int errorBase = 0;
  if (!XDamageQueryExtension(display, &eventBase_, &errorBase)) {
    XCloseDisplay(display);
    throw std::runtime_error("the display has no DAMAGE extension");
  }
  // Raw rectangles arrive one by one without the damage having to be subtracted in between.
  XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
  XSync(display, False);
  // The new damage reports the whole root as drawn once: not a drawing of any client's.
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
  display_ = display;
  // Started last, because watch() reads display_ and eventBase_ without a lock.
  thread_ = std::thread([this] { watch(); });
}

DamageWatch::~DamageWatch() {
  stop_ = true;
  thread_.join();
  XCloseDisplay(asDisplay(display_));
}

void DamageWatch::watch() {
  Display* display = asDisplay(display_);
  while (!stop_) {
    if (XPending(display) == 0) {
      // The 50 ms limit lets an idle thread notice stop_, so the destructor's join does not hang
      // on a quiet display.
      pollfd connection{ConnectionNumber(display), POLLIN, 0};
      ::poll(&connection, 1, 50);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != eventBase_ + XDamageNotify) continue;
    const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
    const Clock::time_point now = Clock::now();
    const bool pictureFound = firstPicture_.has_value();
    // Reading the screen is a slow round trip, so it happens before the lock is taken, after `now`
    // is noted, and no more once a picture was found.
    const bool picture = !pictureFound && showsColour(display, damage.area);
    std::lock_guard lock(mutex_);
    drawn_.pixels += static_cast<long long>(damage.area.width) * damage.area.height;
    ++drawn_.rectangles;
    if (picture) firstPicture_ = now;
    // Drawings at 0, 3 and 58 ms make two pictures: the gap of 3 ms continues the first, the gap
    // of 55 ms starts another.
    if (drawn_.rectangles == 1 || now - lastDrawing_ > pictureGap) ++drawn_.pictures;
    lastDrawing_ = now;
  }
}

Drawn DamageWatch::drawn() const {
  std::lock_guard lock(mutex_);
  return drawn_;
}

std::optional<DamageWatch::Clock::time_point> DamageWatch::firstPicture(Clock::duration deadline) const {
  const Clock::time_point until = Clock::now() + deadline;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (firstPicture_) return firstPicture_;
    }
    if (Clock::now() > until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds{1});
  }
}

}  // namespace cavedart::bench
