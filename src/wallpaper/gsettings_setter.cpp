// GNOME and its relatives, Cinnamon and MATE keep their background in GSettings. The keys are
// written through GIO in delayed mode and applied together, so the desktop never sees the new
// picture with the old options, and the backend is synced before we report success. One
// picture is shown zoomed on each monitor; a picture of the whole desktop is spanned over it.
#include <gio/gio.h>

#include <memory>
#include <vector>

#include "dbus_call.h"
#include "messages.h"
#include "setter.h"
#include "wallpaper_error.h"

namespace orvane::wallpaper {
namespace {

enum class Value { FileUri, FilePath, Options };

struct Key {
  const char* name;
  Value value;
  bool optional;  // older schemas lack it
};

struct Scheme {
  const char* schema;
  std::vector<Key> keys;
};

Scheme SchemeFor(DesktopKind kind) {
  switch (kind) {
    case DesktopKind::Cinnamon:
      return {"org.cinnamon.desktop.background",
              {{"picture-uri", Value::FileUri, false}, {"picture-options", Value::Options, false}}};
    case DesktopKind::Mate:
      return {"org.mate.background",
              {{"picture-filename", Value::FilePath, false},
               {"picture-options", Value::Options, false}}};
    default:
      return {"org.gnome.desktop.background",
              {{"picture-uri", Value::FileUri, false},
               {"picture-uri-dark", Value::FileUri, true},
               {"picture-options", Value::Options, false}}};
  }
}

class GSettingsSetter : public Setter {
 public:
  explicit GSettingsSetter(Desktop desktop)
      : desktop_(std::move(desktop)), scheme_(SchemeFor(desktop_.kind)) {}

  bool OnePictureForAll() const override { return true; }

  void Apply(const std::vector<Assignment>& assignments) override {
    if (assignments.empty()) return;
    const std::string& file = assignments.front().file;
    const char* options = assignments.front().spanned ? "spanned" : "zoom";

    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    g_autoptr(GSettingsSchema) schema =
        source ? g_settings_schema_source_lookup(source, scheme_.schema, TRUE) : nullptr;
    if (!schema) throw WallpaperError(msg::SchemaMissing(desktop_.name, scheme_.schema));

    g_autoptr(GError) error = nullptr;
    g_autofree char* uri = g_filename_to_uri(file.c_str(), nullptr, &error);
    if (!uri)
      throw WallpaperError(msg::CallFailed(desktop_.name, "g_filename_to_uri", GErrorReason(error)));

    // Every value is checked against the schema before anything is written.
    using VariantPtr = std::unique_ptr<GVariant, void (*)(GVariant*)>;
    std::vector<std::pair<const Key*, VariantPtr>> values;
    for (const Key& key : scheme_.keys) {
      if (!g_settings_schema_has_key(schema, key.name)) {
        if (key.optional) continue;
        throw WallpaperError(msg::KeyNotWritable(desktop_.name, scheme_.schema, key.name));
      }
      const char* text = key.value == Value::FileUri    ? uri
                         : key.value == Value::FilePath ? file.c_str()
                                                        : options;
      VariantPtr value(g_variant_ref_sink(g_variant_new_string(text)), g_variant_unref);
      g_autoptr(GSettingsSchemaKey) schema_key = g_settings_schema_get_key(schema, key.name);
      if (!g_variant_type_equal(g_settings_schema_key_get_value_type(schema_key),
                                G_VARIANT_TYPE_STRING) ||
          !g_settings_schema_key_range_check(schema_key, value.get())) {
        throw WallpaperError(msg::KeyNotWritable(desktop_.name, scheme_.schema, key.name));
      }
      values.emplace_back(&key, std::move(value));
    }

    g_autoptr(GSettings) settings = g_settings_new_full(schema, nullptr, nullptr);
    for (const auto& [key, value] : values) {
      if (!g_settings_is_writable(settings, key->name)) {
        throw WallpaperError(msg::KeyNotWritable(desktop_.name, scheme_.schema, key->name));
      }
    }
    g_settings_delay(settings);
    for (const auto& [key, value] : values) {
      if (!g_settings_set_value(settings, key->name, value.get())) {
        g_settings_revert(settings);
        throw WallpaperError(msg::KeyNotWritable(desktop_.name, scheme_.schema, key->name));
      }
    }
    g_settings_apply(settings);
    g_settings_sync();
  }

 private:
  Desktop desktop_;
  Scheme scheme_;
};

}  // namespace

std::unique_ptr<Setter> MakeGSettingsSetter(const Desktop& desktop) {
  return std::make_unique<GSettingsSetter>(desktop);
}

}  // namespace orvane::wallpaper
