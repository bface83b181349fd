// Pendrel's start-up sequence and the pure rules it uses.
#include "pendrel_startup.h"

#include "parent_watch.h"
#include "platform/wait_window_protocol.h"
#include "wait_window.h"

namespace orvane::waitwindow {
namespace {

std::int32_t Wrap32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

int DigitValue(QChar c, bool hex) {
  char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (hex && u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (hex && u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

}  // namespace

std::int32_t StrToIntDef(QStringView text, std::int32_t def) {
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  bool hex = false;
  if (i < n && text[i] == u'$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i == n) return def;

  std::uint64_t value = 0;
  for (; i < n; ++i) {
    int digit = DigitValue(text[i], hex);
    if (digit < 0) return def;
    value = value * (hex ? 16 : 10) + std::uint64_t(digit);
    if (value > (hex ? 0xFFFFFFFFull : 2147483648ull)) return def;
  }
  if (hex) {
    std::int32_t bits = Wrap32(std::int64_t(value));
    return negative ? Wrap32(-std::int64_t(bits)) : bits;
  }
  if (!negative && value > 2147483647ull) return def;
  return static_cast<std::int32_t>(negative ? -std::int64_t(value) : std::int64_t(value));
}

platform::WindowHandle ParseCallerHandle(const QStringList& args) {
  auto arg = [&](qsizetype i) { return i < args.size() ? args[i] : QString(); };
  for (qsizetype i = 1; i <= 10; ++i) {
    if (arg(i) == platform::kWaitWindowSwitch) return StrToIntDef(arg(i + 1), 0);
  }
  return 0;
}

QPoint CenterOnCaller(const platform::WindowRect& caller, QSize client) {
  std::int32_t span_x =
      Wrap32(std::int64_t(Wrap32(std::int64_t(caller.right) - caller.left)) - client.width());
  std::int32_t span_y =
      Wrap32(std::int64_t(Wrap32(std::int64_t(caller.bottom) - caller.top)) - client.height());
  // C++ integer division truncates toward zero, which is the rule wanted here.
  return QPoint(Wrap32(std::int64_t(span_x / 2) + caller.left),
                Wrap32(std::int64_t(span_y / 2) + caller.top));
}

QPoint WaitWindowPosition(const std::optional<platform::WindowRect>& caller_rect) {
  return caller_rect ? CenterOnCaller(*caller_rect, kClientSize) : kDesignedPosition;
}

int RunPendrel(const QStringList& args) {
  const platform::WindowHandle caller = ParseCallerHandle(args);
  WaitWindow window;  // its window handle exists from here on, while it is still hidden
  // A caller that ends without closing us (killed, crashed) must not leave us on screen: we
  // close when our parent ends, and our endpoint goes with the window.
  std::optional<ParentWatch> watch;
  if (caller != 0) watch.emplace([&window] { window.close(); });

  std::optional<platform::WindowRect> caller_rect;
  if (caller != 0) {
    // Neither result is checked with the caller: a failed post just means nobody will close us
    // politely, and a caller window that cannot be asked leaves us at the designed position.
    platform::PostMessage(caller, platform::WM_WAITWINDOW_HANDLE,
                          static_cast<std::uintptr_t>(window.messageHandle()), 0);
    platform::WindowRect rect;
    if (platform::GetWindowRect(caller, rect)) caller_rect = rect;
  }
  window.move(WaitWindowPosition(caller_rect));
  window.exec();
  return 0;
}

}  // namespace orvane::waitwindow
