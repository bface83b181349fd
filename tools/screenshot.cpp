// orvane-screenshot OUTDIR [PICTURE]: opens the main window as a user would,
// loads a picture (a generated one when none is given), runs a resize, and
// writes PNGs of the window, of the Draft View over it and of the size tool
// over it. scripts/screenshot runs it under a virtual X server.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QToolButton>
#include <cstdio>

#include "ui/application.h"
#include "ui/draft_view_popup.h"
#include "ui/main_window.h"
#include "ui/resize_settings_panel.h"
#include "ui/size_tool.h"

namespace {

void Settle() {
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    QThread::msleep(25);
  }
}

QString SamplePicture(const QDir& out) {
  QImage image(1024, 768, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient sky(0, 0, 0, 768);
  sky.setColorAt(0, QColor(40, 90, 170));
  sky.setColorAt(0.6, QColor(250, 190, 120));
  sky.setColorAt(1, QColor(60, 40, 30));
  p.fillRect(image.rect(), sky);
  p.setBrush(QColor(255, 230, 150));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(700, 420), 70, 70);
  p.setBrush(QColor(30, 50, 40));
  p.drawPolygon(QPolygon({QPoint(0, 768), QPoint(0, 520), QPoint(260, 430), QPoint(520, 560),
                          QPoint(800, 470), QPoint(1024, 540), QPoint(1024, 768)}));
  p.end();
  const QString path = out.filePath("sample_landscape.jpg");
  image.save(path, nullptr, 92);
  return path;
}

bool Save(const QPixmap& pixmap, const QDir& out, const char* name) {
  const bool ok = pixmap.save(out.filePath(name));
  std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(out.filePath(name)));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: orvane-screenshot OUTDIR [PICTURE]\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(out.path());
  orvane::ui::SetUpApplication(app);

  // The build tree's bin/ holds resize.ini, filterpreset.ini and utils/.
  const QString app_dir = QCoreApplication::applicationDirPath() + "/../bin/";
  orvane::ui::MainWindow form(orvane::platform::ProgramFiles::InFolder(app_dir.toStdString()));
  form.move(20, 20);
  form.show();
  Settle();
  const QString picture = argc > 2 ? QString::fromLocal8Bit(argv[2]) : SamplePicture(out);
  form.loadSourceFile(picture);
  form.runResize();
  Settle();
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect frame = form.frameGeometry();
  bool ok = Save(screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()), out,
                 "orvane-window.png");

  form.showDraftView();
  Settle();
  const QRect pop = form.draftView()->frameGeometry().united(frame);
  ok &= Save(screen->grabWindow(0, pop.x(), pop.y(), pop.width(), pop.height()), out,
             "orvane-draft-view.png");
  form.hideDraftView();
  Settle();

  form.settingsPanel()->sizeToolButton()->click();
  Settle();
  const QRect dlg = form.sizeTool()->frameGeometry().united(frame);
  ok &= Save(screen->grabWindow(0, dlg.x(), dlg.y(), dlg.width(), dlg.height()), out,
             "orvane-size-tool.png");
  return ok ? 0 : 1;
}
