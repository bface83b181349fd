// WallpaperMenu: the "壁紙に設定" context menu of the widgets that show the result. With one
// monitor it is one entry; with several, a submenu with an entry per monitor, named as the size
// list names it, and one for every monitor, and beside it "全モニターにまたがって壁紙に設定",
// which spreads the source picture over all monitors with the window's settings, after a
// preview of the parts laid out as the monitors are has been accepted. The entries are
// disabled until there is a result (a source, for the spread). Choosing one saves the pictures
// in the wallpaper folder and has the desktop show them; a failure is shown in the standard
// error box. Either way a line for the status bar says how it went.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/bitmap.h"
#include "core/job.h"
#include "core/monitor.h"
#include "wallpaper/set_wallpaper.h"

class QMenu;
class QWidget;

namespace orvane::ui {

class WallpaperMenu : public QObject {
  Q_OBJECT

 public:
  // What the menu reads from its window when it opens or runs.
  struct Sources {
    std::function<const core::Bitmap&()> result;           // empty before the first run
    std::function<QString()> source_path;                  // names the saved files
    std::function<std::vector<core::Monitor>()> monitors;  // in any order
    // The source picture and the window's settings, for spreading the source over every
    // monitor; without them that entry is not offered.
    std::function<const core::Bitmap&()> source = {};
    std::function<core::ResizeSettings()> settings = {};
  };
  // Sets the wallpaper the request describes; throws what wallpaper::SetWallpaper throws. The
  // default detects the desktop and uses its setter; tests stand in for it.
  using Apply = std::function<void(const wallpaper::Request& request)>;
  // Shows the parts of a spread, one per screen, made with a bezel of `bezel_mm`; `remake` makes
  // them for another bezel. Returns the bezel and the parts to set, or nothing when declined.
  // The default is the modal SpanPreviewDialog.
  using Confirm = std::function<std::optional<std::pair<double, std::vector<core::Bitmap>>>(
      const std::vector<wallpaper::Screen>& screens, const std::vector<core::Bitmap>& parts,
      double bezel_mm, const std::function<std::vector<core::Bitmap>(double)>& remake)>;

  // `window` owns the menu, the error boxes and the preview.
  WallpaperMenu(QWidget* window, Sources sources, Apply apply = {}, Confirm confirm = {});

  // Gives `widget` this context menu.
  void attachTo(QWidget* widget);
  // The menu as it stands now, for showing (or for a test to look at).
  std::unique_ptr<QMenu> makeMenu(QWidget* parent);
  // Adds the same entries to a menu of the window's own.
  void addEntries(QMenu* menu);
  // Sets the result as the wallpaper of the monitor at `monitor` in the size list's order
  // (nullopt: every monitor); errors are shown, never thrown. Nothing happens without a result.
  void setWallpaper(std::optional<int> monitor);
  // Spreads the source over every monitor, filled (boxed when the window's mode is the box) with
  // the window's filter, margin fill and post-filters and the bezel last chosen in the preview,
  // once the preview of the parts is accepted; declined, nothing is set or said. Errors are
  // shown, never thrown.
  void setSpannedWallpaper();
  // The bezel the next spread starts with: the one last accepted, for as long as the window is
  // open.
  double bezelMm() const { return bezel_mm_; }

  // The entries' texts, and the status line of a wallpaper set.
  static QString entryText();
  static QString monitorEntryText(const QString& monitor_label);
  static QString everyMonitorEntryText();
  static QString spanEntryText();
  static QString doneText();

 signals:
  // A line for the status bar: doneText(), or the reason the wallpaper could not be set.
  void statusMessage(const QString& text);

 private:
  // Runs `work` under the wait cursor; a failure goes to the status bar and the error box.
  // True when it ran through.
  bool busy(const std::function<void()>& work);

  QWidget* window_;
  Sources sources_;
  Apply apply_;
  Confirm confirm_;
  double bezel_mm_ = 0;
};

}  // namespace orvane::ui
