// orvane-controls-demo: writes a gallery of the custom controls to a PNG, so
// their drawing can be looked at without a desktop. Every button style at
// rest, with the pointer over it, held and focused, and the level gauge at
// several levels, drawn through the same code that paints them on screen.
//
//   orvane-controls-demo out.png
#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>

#include "controls/level_gauge.h"
#include "controls/picture_button.h"
#include "controls/system_colors.h"

namespace {

using namespace orvane::controls;

// A small arrow on a transparent background, standing in for the pictures
// the main window uses.
QImage ArrowPicture() {
  QImage image(24, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 90, 200));
  p.drawRect(0, 5, 14, 6);
  const QPoint head[] = {{14, 0}, {23, 8}, {14, 15}};
  p.drawPolygon(head, 3);
  return image;
}

constexpr const char* kStyleNames[] = {"ButtonStyle::None",
                                       "ButtonStyle::Lowered",
                                       "ButtonStyle::Raised",
                                       "ButtonStyle::Frame",
                                       "ButtonStyle::Groove",
                                       "ButtonStyle::IeLike",
                                       "ButtonStyle::SpeedButtonLike",
                                       "ButtonStyle::StdButton"};
constexpr const char* kStateNames[] = {"at rest", "pointer over", "held", "focused"};
constexpr int kButtonW = 140;
constexpr int kButtonH = 40;
constexpr int kCellW = kButtonW + 16;
constexpr int kCellH = kButtonH + 12;
constexpr int kLabelW = 100;
constexpr int kHeaderH = 24;

void Hover(PictureButton& b, bool over) {
  if (over) {
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), b.mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(&b, &enter);
  } else {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
  }
}

void Mouse(PictureButton& b, QEvent::Type type) {
  const QPointF at(10, 10);
  QMouseEvent e(type, at, b.mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&b, &e);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvane-controls-demo OUTPUT.png\n");
    return 2;
  }
  LoadSystemColors();

  QWidget host;
  host.resize(kButtonW + 20, kButtonH + 20);
  PictureButton button(&host);
  button.setGeometry(10, 10, kButtonW, kButtonH);
  button.setPicture(ArrowPicture());
  button.setPictureLeft(8);
  button.setCaptionLeft(40);
  host.show();
  host.activateWindow();
  QApplication::processEvents();

  const int buttonsW = kLabelW + 4 * kCellW;
  const int gaugeTop = kHeaderH + 8 * kCellH + 16;
  QImage sheet(buttonsW, gaugeTop + kHeaderH + 3 * 72 + 20, QImage::Format_RGB32);
  sheet.fill(QColor(250, 250, 250));
  QPainter p(&sheet);
  p.setPen(Qt::black);
  for (int col = 0; col < 4; ++col) p.drawText(kLabelW + col * kCellW, 16, kStateNames[col]);

  for (int row = 0; row < 8; ++row) {
    button.setButtonStyle(ButtonStyle(row));
    button.setCaption(QStringLiteral("&Go\nsecond line"));
    const int y = kHeaderH + row * kCellH;
    p.drawText(4, y + kButtonH / 2 + 4, kStyleNames[row]);
    host.setFocus();
    Hover(button, false);
    p.drawImage(kLabelW, y, button.renderToImage());
    Hover(button, true);
    p.drawImage(kLabelW + kCellW, y, button.renderToImage());
    Mouse(button, QEvent::MouseButtonPress);
    p.drawImage(kLabelW + 2 * kCellW, y, button.renderToImage());
    Mouse(button, QEvent::MouseButtonRelease);
    Hover(button, false);
    button.setFocus();
    p.drawImage(kLabelW + 3 * kCellW, y, button.renderToImage());
  }

  // The gauge at the main window's size, drawn three times larger so single
  // rows can be told apart; the last one shows a held peak above the bar.
  p.drawText(4, gaugeTop + 16, "gauge: 0, 1, 40, 79, 100, 120, peak 85 then 30, empty range");
  LevelGauge gauge;
  gauge.resize(25, 72);
  const int levels[] = {0, 1, 40, 79, 100, 120};
  int x = 4;
  auto place = [&](const QImage& image) {
    p.drawImage(QRect(x, gaugeTop + kHeaderH, 75, 216), image);
    x += 90;
  };
  for (int level : levels) {
    gauge.setProgress(level);
    place(gauge.renderToImage());
  }
  LevelGauge peak;  // a fresh gauge: the 100 and 120 above hold a higher peak
  peak.resize(25, 72);
  peak.setProgress(85);
  peak.renderToImage();
  peak.setProgress(30);
  place(peak.renderToImage());
  gauge.setMinValue(50);
  gauge.setMaxValue(50);
  place(gauge.renderToImage());
  p.end();

  if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "orvane-controls-demo: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
