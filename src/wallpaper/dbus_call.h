// Synchronous calls on the session bus through GIO, with the failures turned into the
// wallpaper's errors: no bus, the service not there, the call refused.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

namespace orvane::wallpaper {

struct VariantDeleter {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantDeleter>;

// A GLib failure's reason in the run's language. GLib's own sentence is English under the C
// locale; in Japanese a D-Bus error is named by its D-Bus name (an identifier, not a sentence),
// the common I/O failures get their Japanese, and anything else its GLib domain and code.
std::string GErrorReason(const GError* error);

class SessionBus {
 public:
  // Connects to the session bus; throws WallpaperError naming `desktop` when there is none.
  explicit SessionBus(std::string desktop);
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // Calls `method` of `interface` on `object` of `service` with `arguments` (a floating
  // reference is taken) and returns the reply's tuple. Throws WallpaperError: ServiceMissing
  // when nobody owns `service` and the bus cannot start it, CallFailed for any other failure --
  // except that with `service_error` given, an error the service itself answered with is
  // stored there by its D-Bus name and nullptr returned, for callers that expect it.
  VariantPtr Call(const char* service, const char* object, const char* interface,
                  const char* method, GVariant* arguments, const GVariantType* reply_type,
                  std::string* service_error = nullptr);

 private:
  std::string desktop_;
  GDBusConnection* connection_ = nullptr;
};

}  // namespace orvane::wallpaper
