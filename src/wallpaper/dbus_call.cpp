// Session bus calls. The bus is a private connection of our own rather than GIO's shared one, so
// that the bus address in force when a wallpaper is set is the one used (tests start their own
// bus), and so that nothing is left behind once the setter is done.
#include "dbus_call.h"

#include "core/messages.h"
#include "messages.h"
#include "setter.h"
#include "wallpaper_error.h"

namespace orvane::wallpaper {

std::string GErrorReason(const GError* error) {
  if (!error) return {};
  if (core::msg::CurrentLanguage() == core::msg::Language::English) return error->message;
  if (g_dbus_error_is_remote_error(error)) {
    g_autofree char* name = g_dbus_error_get_remote_error(error);
    if (name) return name;
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_TIMED_OUT:
        return "時間内に応答がありませんでした";
      case G_IO_ERROR_NOT_FOUND:
        return "見つかりません";
      case G_IO_ERROR_PERMISSION_DENIED:
        return "許可がありません";
      case G_IO_ERROR_CONNECTION_REFUSED:
        return "接続を拒否されました";
      case G_IO_ERROR_CLOSED:
      case G_IO_ERROR_CONNECTION_CLOSED:
        return "接続が切れました";
      default:
        break;
    }
  }
  return std::string("GLib のエラー (") + g_quark_to_string(error->domain) + " " +
         std::to_string(error->code) + ")";
}

SessionBus::SessionBus(std::string desktop) : desktop_(std::move(desktop)) {
  g_autoptr(GError) error = nullptr;
  g_autofree char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address) {
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
  }
  if (!connection_) throw WallpaperError(msg::NoSessionBus(desktop_, GErrorReason(error)));
  g_dbus_connection_set_exit_on_close(connection_, FALSE);
}

SessionBus::~SessionBus() {
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
}

VariantPtr SessionBus::Call(const char* service, const char* object, const char* interface,
                            const char* method, GVariant* arguments, const GVariantType* reply_type,
                            std::string* service_error) {
  g_autoptr(GError) error = nullptr;
  const int timeout_ms = int(std::chrono::milliseconds(kDesktopCallTimeout).count());
  GVariant* reply =
      g_dbus_connection_call_sync(connection_, service, object, interface, method, arguments,
                                  reply_type, G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr, &error);
  if (reply) return VariantPtr(reply);
  const std::string call = std::string(interface) + "." + method;
  if (g_dbus_error_is_remote_error(error)) {
    g_autofree char* name = g_dbus_error_get_remote_error(error);
    const std::string remote = name ? name : "";
    if (remote == "org.freedesktop.DBus.Error.ServiceUnknown" ||
        remote == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
        remote == "org.freedesktop.DBus.Error.Spawn.ServiceNotFound") {
      throw WallpaperError(msg::ServiceMissing(desktop_, service));
    }
    if (service_error && remote.rfind("org.freedesktop.DBus.", 0) != 0) {
      *service_error = remote;
      return nullptr;
    }
    // The reason is taken before the D-Bus name is stripped from the text, so that a
    // Japanese message can name the error by it.
    std::string reason = GErrorReason(error);
    if (core::msg::CurrentLanguage() == core::msg::Language::English) {
      g_dbus_error_strip_remote_error(error);
      reason = error->message;
    }
    throw WallpaperError(msg::CallFailed(desktop_, call, reason));
  }
  throw WallpaperError(msg::CallFailed(desktop_, call, GErrorReason(error)));
}

}  // namespace orvane::wallpaper
