// The wallpaper context menu. The work is a few file writes and a call to the desktop, short
// enough to run on the UI thread behind a wait cursor.
#include "wallpaper_menu.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>

#include "core/span.h"
#include "error_box.h"
#include "span_preview.h"
#include "wallpaper/desktop.h"
#include "wallpaper/setter.h"
#include "wallpaper/wallpaper_store.h"

namespace orvane::ui {
namespace {

// The Apply used when the constructor is given none. Environment and desktop are looked up on each
// call, and the setter lives until SetWallpaper returns.
void SetOnThisDesktop(const wallpaper::Request& request) {
  const auto environment = wallpaper::ProcessEnvironment();
  const wallpaper::Desktop desktop =
      wallpaper::DetectDesktop(environment, wallpaper::RunningProgramNames());
  const auto setter = wallpaper::MakeSetter(desktop);
  wallpaper::SetWallpaper(request, desktop, setter.get(),
                          wallpaper::WallpaperStore(wallpaper::WallpaperFolder(environment)));
}

}  // namespace

QString WallpaperMenu::entryText() { return tr("壁紙に設定"); }

QString WallpaperMenu::monitorEntryText(const QString& monitor_label) {
  return tr("%1 に設定").arg(monitor_label);
}

QString WallpaperMenu::everyMonitorEntryText() { return tr("すべてのモニターに設定"); }

QString WallpaperMenu::spanEntryText() { return tr("全モニターにまたがって壁紙に設定"); }

QString WallpaperMenu::doneText() { return tr("壁紙に設定しました"); }

// An empty `apply` or `confirm` is replaced here, so both can be called later without a test.
// `window` is also the QObject parent, which ties this object's life to the window it points to.
WallpaperMenu::WallpaperMenu(QWidget* window, Sources sources, Apply apply, Confirm confirm)
    : QObject(window),
      window_(window),
      sources_(std::move(sources)),
      apply_(apply ? std::move(apply) : Apply(SetOnThisDesktop)),
      confirm_(confirm
                   ? std::move(confirm)
                   : Confirm([window](const std::vector<wallpaper::Screen>& screens,
                                      const std::vector<core::Bitmap>& parts, double bezel_mm,
                                      const SpanPreviewDialog::MakeParts& remake)
                                 -> std::optional<std::pair<double, std::vector<core::Bitmap>>> {
                       SpanPreviewDialog dialog(screens, parts, bezel_mm, remake, window);
                       if (dialog.exec() != QDialog::Accepted) return std::nullopt;
                       // The parts are copied out, since the dialog that owns them ends with this
                       // function.
                       return std::make_pair(dialog.bezelMm(), dialog.parts());
                     })) {}

void WallpaperMenu::attachTo(QWidget* widget) {
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(widget, &QWidget::customContextMenuRequested, this, [this, widget](const QPoint& at) {
    // Built anew for each request, so the entries match the result and monitors of that moment.
    const auto menu = makeMenu(widget);
    menu->exec(widget->mapToGlobal(at));
  });
}

std::unique_ptr<QMenu> WallpaperMenu::makeMenu(QWidget* parent) {
  auto menu = std::make_unique<QMenu>(parent);
  addEntries(menu.get());
  return menu;
}

void WallpaperMenu::addEntries(QMenu* menu) {
  const bool have_result = !sources_.result().Empty();
  const auto screens = wallpaper::ScreensInListOrder(sources_.monitors());
  // An empty monitor list also ends up here, with the single entry.
  if (screens.size() <= 1) {
    QAction* entry = menu->addAction(entryText());
    entry->setEnabled(have_result);
    connect(entry, &QAction::triggered, this, [this] { setWallpaper(0); });
    return;
  }
  QMenu* monitors = menu->addMenu(entryText());
  monitors->setEnabled(have_result);
  for (std::size_t i = 0; i < screens.size(); ++i) {
    QAction* entry =
        monitors->addAction(monitorEntryText(QString::fromStdString(screens[i].label)));
    // `i` counts in the order of ScreensInListOrder. setWallpaper builds its list with the same
    // call, and the two must go on agreeing.
    connect(entry, &QAction::triggered, this, [this, i] { setWallpaper(int(i)); });
  }
  monitors->addSeparator();
  QAction* every = monitors->addAction(everyMonitorEntryText());
  connect(every, &QAction::triggered, this, [this] { setWallpaper(std::nullopt); });
  // setSpannedWallpaper calls both functions without testing them, so the entry needs both. It is
  // enabled by the source and does not wait for a result.
  if (sources_.source && sources_.settings) {
    QAction* span = menu->addAction(spanEntryText());
    span->setEnabled(!sources_.source().Empty());
    connect(span, &QAction::triggered, this, [this] { setSpannedWallpaper(); });
  }
}

// Makes the parts, has them confirmed, then applies them; a failure or a refusal ends the run at
// that step.
void WallpaperMenu::setSpannedWallpaper() {
  const core::Bitmap& source = sources_.source();
  if (source.Empty()) return;
  core::SpanSettings span;
  span.resize = sources_.settings();
  // Every size mode other than Box is spread as Fill.
  span.mode =
      span.resize.size_mode == core::SizeMode::Box ? core::SpanMode::Box : core::SpanMode::Fill;
  const std::vector<wallpaper::Screen> screens = wallpaper::ScreensInListOrder(sources_.monitors());
  const std::vector<core::Monitor> monitors(screens.begin(), screens.end());
  // Each call starts from a fresh copy of `span`, so only the bezel differs between tries. The
  // lambda refers to locals of this function, so a Confirm must not keep it after returning.
  const auto make = [&](double bezel_mm) {
    core::SpanSettings with_bezel = span;
    with_bezel.bezel_mm = bezel_mm;
    return core::SpanPictures(with_bezel, source, monitors);
  };
  // The parts are made once for each bezel: the preview shows them and the desktop gets the very
  // same.
  std::vector<core::Bitmap> parts;
  if (!busy([&] { parts = make(bezel_mm_); })) return;
  // Called between the two busy() runs, so the user decides without the wait cursor.
  auto confirmed = confirm_(screens, parts, bezel_mm_, make);
  if (!confirmed) return;
  // Remembered from acceptance on, even if applying fails below.
  bezel_mm_ = confirmed->first;
  parts = std::move(confirmed->second);
  wallpaper::Request request;
  request.source_path = sources_.source_path().toStdString();
  request.screens = screens;
  request.uncovered = span.resize.box_color;
  // Ignores the screens passed in, because the parts were already made for `screens`. It refers to
  // the local `parts`, so the request must not be used after this function ends.
  request.make_parts = [&parts](const std::vector<wallpaper::Screen>&) { return parts; };
  if (busy([&] { apply_(request); })) emit statusMessage(doneText());
}

void WallpaperMenu::setWallpaper(std::optional<int> monitor) {
  const core::Bitmap& result = sources_.result();
  if (result.Empty()) return;
  // Stays false when building the request throws, so no success line follows the error box.
  bool set = false;
  // Building the request can fail too (the monitors' list); that shows only the error box.
  Guarded(window_, [&] {
    wallpaper::Request request;
    request.source_path = sources_.source_path().toStdString();
    request.screens = wallpaper::ScreensInListOrder(sources_.monitors());
    request.monitor = monitor;
    // The window sets the picture it shows, at the size it was made.
    request.make_picture = [&result](int, int) { return result; };
    // busy() reports a failure of apply_ itself and returns false, so the outer guard does not
    // show it a second time.
    set = busy([&] { apply_(request); });
  });
  if (set) emit statusMessage(doneText());
}

// On failure the order is: status line, cursor restored as the lambda unwinds, then the error box
// from Guarded, which thus appears under the normal cursor.
bool WallpaperMenu::busy(const std::function<void()>& work) {
  return Guarded(window_, [&] {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A destructor restores the cursor on every way out, exceptions of other types included; each
    // override needs exactly one restore.
    struct RestoreCursor {
      ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    try {
      work();
    } catch (const std::exception& e) {
      // The reason stays in the status bar after the error box is closed.
      emit statusMessage(QString::fromUtf8(e.what()));
      // Thrown on so that Guarded sees the failure too; swallowed here, it would count as success.
      throw;
    }
  });
}

}  // namespace orvane::ui
