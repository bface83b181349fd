// make_assets OUTDIR: draws the window's pictures (button faces, glyphs, the
// placeholder, the header and the two balloon frames) and writes
// them to OUTDIR, the pictures that carry text also in English (name_en.png),
// and the vector-drawn ones also at twice the density for high-density
// screens (name@2x.png; the balloon frames, drawn pixel by pixel, are not).
// The results are committed under resources/images; run this again after
// changing a drawing. Glyphs use magenta where they are
// transparent, as the window expects; the placeholder and button faces carry
// real alpha.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Paints each picture from fixed coordinates into a new image, gathers the images with their file
// names in a list and saves them once all are drawn. The list of drawings is run twice, with
// g_density at 1 and then 2; Canvas reads that global, so the same coordinates serve both sizes.
// The Draw functions paint into a painter they are given and restore its state, while the
// functions returning a QImage make their own canvas. The balloon frames also set single pixels of
// the image, which g_density does not scale, so they are drawn in the first pass alone.
const QColor kMagenta(255, 0, 255);
// Qt substitutes another family without an error when this one is not installed, and the captions
// then change shape.
const QString kJapaneseFont = "Noto Sans CJK JP";

// Pixels per design pixel of the pictures being drawn (1, or 2 for @2x).
int g_density = 1;

// A picture of w x h design pixels: painters on it draw in design pixels.
QImage Canvas(int w, int h, const QColor& fill) {
  // The size in physical pixels: 320 x 150 becomes 640 x 300 at density 2.
  QImage image(w * g_density, h * g_density, QImage::Format_ARGB32);
  // Has to be set before a painter is opened on the image. Without it a density 2 drawing would
  // fill just the upper left quarter.
  image.setDevicePixelRatio(g_density);
  image.fill(fill);
  return image;
}

QFont Font(const QString& family, int pixels, bool bold = false) {
  QFont font(family);
  // Pixels rather than points, so that the text size does not depend on the screen's resolution
  // setting.
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

// A magnifying glass: lens centred at (cx, cy) with radius r, handle towards
// the lower right.
void DrawMagnifier(QPainter& p, qreal cx, qreal cy, qreal r, qreal pen) {
  p.save();
  p.setPen(QPen(QColor(90, 60, 30), pen * 1.8, Qt::SolidLine, Qt::RoundCap));
  // Drawn before the lens so that the rim covers the joint: 0.7 r along both axes is about 0.99 r
  // from the centre. With the run button's centre (21, 19) and r = 12 the handle goes from (29.4,
  // 27.4) to (41.4, 39.4), within the 48 columns.
  p.drawLine(QPointF(cx + r * 0.7, cy + r * 0.7), QPointF(cx + r * 1.7, cy + r * 1.7));
  QRadialGradient glass(QPointF(cx - r * 0.3, cy - r * 0.3), r * 1.3);
  glass.setColorAt(0, QColor(255, 255, 255, 230));
  glass.setColorAt(1, QColor(150, 200, 255, 200));
  p.setBrush(glass);
  p.setPen(QPen(QColor(60, 60, 70), pen));
  p.drawEllipse(QPointF(cx, cy), r, r);
  p.restore();
}

// Painted from back to front: the back with its tab, a sheet of paper, then the front flap. The
// paper reaches down to 0.6 of the height and the flap starts at 0.45, so the flap hides the
// paper's lower edge. Changing the order would break the layering.
void DrawFolder(QPainter& p, const QRectF& r) {
  p.save();
  p.setPen(QPen(QColor(150, 110, 20), 1));
  p.setBrush(QColor(240, 190, 60));
  QPainterPath back;
  back.moveTo(r.left(), r.top() + r.height() * 0.15);
  back.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.15);
  back.lineTo(r.left() + r.width() * 0.5, r.top() + r.height() * 0.3);
  back.lineTo(r.right() - r.width() * 0.1, r.top() + r.height() * 0.3);
  back.lineTo(r.right() - r.width() * 0.1, r.bottom());
  back.lineTo(r.left(), r.bottom());
  back.closeSubpath();
  p.drawPath(back);
  p.setBrush(QColor(255, 255, 255));
  p.drawRect(QRectF(r.left() + r.width() * 0.12, r.top() + r.height() * 0.05, r.width() * 0.6,
                    r.height() * 0.55));
  p.setBrush(QColor(255, 215, 100));
  QPainterPath front;
  front.moveTo(r.left() + r.width() * 0.15, r.top() + r.height() * 0.45);
  front.lineTo(r.right(), r.top() + r.height() * 0.45);
  front.lineTo(r.right() - r.width() * 0.15, r.bottom());
  front.lineTo(r.left(), r.bottom());
  front.closeSubpath();
  p.drawPath(front);
  p.restore();
}

void DrawFloppy(QPainter& p, const QRectF& r) {
  p.save();
  p.setPen(QPen(QColor(20, 30, 70), 1));
  p.setBrush(QColor(50, 80, 160));
  QPainterPath body;
  body.moveTo(r.topLeft());
  body.lineTo(r.right() - r.width() * 0.15, r.top());
  body.lineTo(r.right(), r.top() + r.height() * 0.15);
  body.lineTo(r.bottomRight());
  body.lineTo(r.bottomLeft());
  body.closeSubpath();
  p.drawPath(body);
  p.setBrush(QColor(200, 205, 215));
  p.drawRect(QRectF(r.left() + r.width() * 0.22, r.top(), r.width() * 0.5, r.height() * 0.35));
  // The body's colour again, so that this rectangle looks like a hole in the metal slide. It spans
  // 0.52 to 0.64 of the width, inside the slide's 0.22 to 0.72.
  p.setBrush(QColor(50, 80, 160));
  p.drawRect(QRectF(r.left() + r.width() * 0.52, r.top() + r.height() * 0.05, r.width() * 0.12,
                    r.height() * 0.25));
  p.setBrush(QColor(250, 250, 250));
  p.drawRect(QRectF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.55, r.width() * 0.7,
                    r.height() * 0.4));
  p.restore();
}

void DrawPictureFile(QPainter& p, const QRectF& r) {
  p.save();
  // The cut corner is as high as it is wide, whatever the shape of r: 13 pixels for the
  // placeholder's 52 wide sheet.
  const qreal fold = r.width() * 0.25;
  QPainterPath sheet;
  sheet.moveTo(r.topLeft());
  sheet.lineTo(r.right() - fold, r.top());
  sheet.lineTo(r.right(), r.top() + fold);
  sheet.lineTo(r.bottomRight());
  sheet.lineTo(r.bottomLeft());
  sheet.closeSubpath();
  p.setPen(QPen(QColor(110, 110, 120), 1.5));
  p.setBrush(Qt::white);
  p.drawPath(sheet);
  const QRectF pic(r.left() + r.width() * 0.15, r.top() + r.height() * 0.3, r.width() * 0.7,
                   r.height() * 0.5);
  QLinearGradient sky(pic.topLeft(), pic.bottomLeft());
  sky.setColorAt(0, QColor(120, 180, 250));
  sky.setColorAt(1, QColor(210, 235, 255));
  // Sky, hill and sun are drawn without outlines; the sheet's pen would otherwise frame each of
  // them.
  p.setPen(Qt::NoPen);
  p.setBrush(sky);
  p.drawRect(pic);
  p.setBrush(QColor(70, 150, 70));
  QPainterPath hill;
  hill.moveTo(pic.bottomLeft());
  // The hill ends 5 design pixels above the bottom right corner. That 5 does not scale with r,
  // unlike the other measures here; the placeholder's inner picture is 32 high.
  hill.quadTo(pic.center() + QPointF(-pic.width() * 0.1, 0),
              QPointF(pic.right(), pic.bottom() - 5));
  hill.lineTo(pic.bottomRight());
  hill.closeSubpath();
  p.drawPath(hill);
  p.setBrush(QColor(255, 200, 40));
  p.drawEllipse(QPointF(pic.right() - pic.width() * 0.25, pic.top() + pic.height() * 0.3),
                pic.height() * 0.14, pic.height() * 0.14);
  p.restore();
}

// The arrow's point lies exactly at tip, and the shape and the plus box grow with s while the pen
// widths stay fixed. With the placeholder's tip (162, 50) and s = 1.6, the box runs from (178,
// 75.6) to (192.4, 90), which stays above the caption starting at row 100.
void DrawPointer(QPainter& p, QPointF tip, qreal s) {
  p.save();
  QPainterPath arrow;
  arrow.moveTo(tip);
  arrow.lineTo(tip + QPointF(0, 17 * s));
  arrow.lineTo(tip + QPointF(4 * s, 13 * s));
  arrow.lineTo(tip + QPointF(7 * s, 20 * s));
  arrow.lineTo(tip + QPointF(10 * s, 19 * s));
  arrow.lineTo(tip + QPointF(7 * s, 12 * s));
  arrow.lineTo(tip + QPointF(12 * s, 12 * s));
  arrow.closeSubpath();
  p.setPen(QPen(Qt::black, 1.2));
  p.setBrush(Qt::white);
  p.drawPath(arrow);
  // The plus of a copy drop.
  const QRectF box(tip + QPointF(10 * s, 16 * s), QSizeF(9 * s, 9 * s));
  p.setBrush(Qt::white);
  p.drawRect(box);
  p.setPen(QPen(Qt::black, 1.6));
  p.drawLine(QPointF(box.center().x(), box.top() + 2 * s),
             QPointF(box.center().x(), box.bottom() - 2 * s));
  p.drawLine(QPointF(box.left() + 2 * s, box.center().y()),
             QPointF(box.right() - 2 * s, box.center().y()));
  p.restore();
}

QImage Placeholder(const QString& text) {
  QImage image = Canvas(320, 150, Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(150, 150, 160), 2, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(4, 4, 312, 142), 12, 12);
  DrawPictureFile(p, QRectF(128, 16, 52, 64));
  // After the sheet, which ends at column 180 and row 80, because the pointer overlaps its lower
  // right part.
  DrawPointer(p, QPointF(162, 50), 1.6);
  p.setPen(QColor(70, 70, 80));
  p.setFont(Font(kJapaneseFont, 16, true));
  p.drawText(QRectF(0, 100, 320, 36), Qt::AlignCenter, text);
  return image;
}

// Everything is placed from the height h, with the icon in a near square at the left. For 189 x 31
// the icon takes columns 4 to 30 and the text columns 33 to 187. The text is neither wrapped nor
// shrunk to fit, so a longer caption needs a wider face or a smaller text_px.
QImage ButtonFace(int w, int h, const QString& text, void (*icon)(QPainter&, const QRectF&),
                  int text_px) {
  QImage image = Canvas(w, h, Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  icon(p, QRectF(4, 3, h - 5, h - 6));
  p.setPen(QColor(30, 30, 40));
  p.setFont(Font(kJapaneseFont, text_px, true));
  p.drawText(QRectF(h + 2, 0, w - h - 4, h), Qt::AlignVCenter | Qt::AlignLeft, text);
  return image;
}

// The run button's caption, written top to bottom: Japanese one character
// under the other, English turned a quarter to read downwards.
QImage RunButton(bool english) {
  QImage image = Canvas(48, 212, Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  DrawMagnifier(p, 21, 19, 12, 2.5);
  p.setPen(QColor(30, 30, 40));
  p.setFont(Font(kJapaneseFont, 20, true));
  if (english) {
    p.setFont(Font("DejaVu Sans", 19, true));
    p.translate(24, 48);
    // After the turn, x runs down the picture and y runs to the left. The text rectangle below
    // therefore lands on columns 10 to 38 and rows 48 to 208 of the canvas.
    p.rotate(90);
    p.drawText(QRectF(0, -14, 160, 28), Qt::AlignCenter, "SCALE!");
    return image;
  }
  const QString text = "スケーリング！";
  qreal y = 48;
  // Seven characters of 23 rows each, starting at row 48, end at row 209 of 212. An eighth would
  // run off the canvas.
  for (QChar c : text) {
    QRectF cell(0, y, 48, 23);
    if (c == QChar(0x30FC)) {  // the long-vowel mark runs vertically in vertical text
      p.save();
      // The origin moves to the middle of the cell so that the mark turns in place; turning about
      // the canvas corner would throw it out of the column. The save and restore around it keep
      // the next characters upright.
      p.translate(cell.center());
      p.rotate(90);
      p.drawText(QRectF(-12, -12, 24, 24), Qt::AlignCenter, QString(c));
      p.restore();
    } else {
      p.drawText(cell, Qt::AlignCenter, QString(c));
    }
    y += 23;
  }
  return image;
}

QImage WebGlyph() {
  QImage image = Canvas(24, 24, kMagenta);
  QPainter p(&image);
  // No anti-aliasing: blended edges would leave magenta fringes.
  p.setPen(QPen(QColor(20, 70, 140), 1));
  p.setBrush(QColor(80, 160, 230));
  // A one pixel pen makes this outline cover 1 to 17 both ways, so the two lines through 9 cross
  // in its middle.
  p.drawEllipse(QRect(1, 1, 16, 16));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRect(5, 1, 8, 16));
  p.drawLine(1, 9, 17, 9);
  p.drawLine(9, 1, 9, 17);
  p.setPen(QPen(QColor(40, 130, 40), 1));
  p.setBrush(QColor(90, 180, 80));
  p.drawRect(QRect(3, 5, 4, 3));
  p.drawRect(QRect(11, 11, 4, 3));
  p.setPen(QPen(QColor(50, 50, 50), 1));
  p.setBrush(QColor(230, 240, 255));
  // Drawn after the globe and its land, so that the lens covers them at the lower right.
  p.drawEllipse(QRect(11, 11, 8, 8));
  p.setPen(QPen(QColor(90, 60, 30), 3));
  p.drawLine(19, 19, 22, 22);
  return image;
}

QImage SizeAdvGlyph() {
  QImage image = Canvas(16, 16, kMagenta);
  QPainter p(&image);
  p.setPen(QColor(40, 40, 60));
  p.setBrush(Qt::white);
  p.drawRect(1, 1, 13, 9);
  p.fillRect(2, 2, 12, 2, QColor(40, 90, 180));
  p.setPen(QColor(200, 30, 30));
  // Four shrinking rows form a triangle pointing down: columns 4 to 10 on row 11, then one column
  // less at both ends per row, until column 7 alone on row 14.
  for (int i = 0; i < 4; ++i) p.drawLine(4 + i, 11 + i, 10 - i, 11 + i);
  return image;
}

QImage FilterLimitGlyph() {
  QImage image = Canvas(24, 33, kMagenta);
  QPainter p(&image);
  p.setPen(QColor(50, 50, 60));
  p.setBrush(QColor(220, 235, 255));
  p.drawEllipse(QRect(2, 1, 14, 14));
  p.setPen(QPen(QColor(90, 60, 30), 3));
  p.drawLine(15, 14, 20, 19);
  // The two bars form a plus around (9, 8), the centre of the lens. fillRect uses no pen, so their
  // sizes are exact.
  p.fillRect(8, 4, 2, 8, QColor(220, 20, 20));
  p.fillRect(5, 7, 8, 2, QColor(220, 20, 20));
  p.setPen(QColor(20, 20, 20));
  p.setFont(Font("DejaVu Sans", 8, true));
  p.drawText(QRect(0, 22, 24, 11), Qt::AlignCenter, "ONLY");
  return image;
}

QImage DragHandle() {
  QImage image = Canvas(16, 16, kMagenta);
  QPainter p(&image);
  p.setPen(QColor(90, 90, 100));
  p.setBrush(Qt::white);
  p.drawPolygon(
      QPolygon({QPoint(1, 0), QPoint(8, 0), QPoint(11, 3), QPoint(11, 14), QPoint(1, 14)}));
  p.setPen(QColor(150, 150, 160));
  for (int y = 4; y <= 10; y += 3) p.drawLine(3, y, 8, y);
  // An arrow leaving the sheet down and to the right.
  p.setPen(QPen(QColor(0, 120, 40), 2));
  p.drawLine(6, 6, 6, 11);
  p.drawLine(6, 11, 12, 11);
  // The arrow head reaches x = 16, the canvas's right edge. A pen would add an outline there that
  // gets cut off.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 120, 40));
  p.drawPolygon(QPolygon({QPoint(12, 7), QPoint(16, 11), QPoint(12, 15)}));
  return image;
}

QImage Header(const QString& slogan) {
  QImage image = Canvas(508, 60, Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bg(0, 0, 508, 60);
  bg.setColorAt(0, QColor(24, 44, 92));
  bg.setColorAt(1, QColor(70, 130, 200));
  // rect() counts physical pixels, so at density 2 it is twice the design size and the surplus is
  // clipped. The gradient is given in design pixels and therefore looks the same at both
  // densities.
  p.fillRect(image.rect(), bg);
  p.setPen(QPen(QColor(255, 255, 255, 40), 1));
  // Outlines that shrink as they move right and down, from 120 x 44 at (330, 8) to 32 x 11 at
  // (484, 30). Their right edges advance by 6 each, from 450 to 516, so the last two are cut off
  // at the canvas's edge, 508.
  for (int i = 0; i < 12; ++i) p.drawRect(QRectF(330 + i * 14, 8 + i * 2, 120 - i * 8, 44 - i * 3));
  p.setPen(Qt::white);
  p.setFont(Font("DejaVu Sans", 30, true));
  p.drawText(QRectF(16, 2, 300, 40), Qt::AlignLeft | Qt::AlignVCenter, "Orvane");
  p.setFont(Font(kJapaneseFont, 12));
  p.setPen(QColor(220, 230, 255));
  p.drawText(QRectF(18, 38, 400, 18), Qt::AlignLeft | Qt::AlignVCenter, slogan);
  return image;
}

QImage PopupFrame() {
  QImage image = Canvas(367, 237, QColor(224, 224, 224));
  QPainter p(&image);
  const QColor light(255, 253, 225), dark(238, 232, 170), line(70, 70, 60);
  for (int y = 31; y <= 235; ++y)
    for (int x = 1; x <= 365; ++x) image.setPixelColor(x, y, ((x / 8 + y / 8) % 2) ? dark : light);
  for (int y = 2; y <= 30; ++y) {
    // The tail narrows linearly from 30 columns at the body to one at the tip.
    const int left = 353 - (y - 2) * 30 / 28;
    for (int x = left; x <= 353; ++x)
      image.setPixelColor(x, y, ((x / 8 + y / 8) % 2) ? dark : light);
  }
  p.setPen(line);
  // The outline comes after the fill, which covers the same border pixels. The top edge is left
  // out between columns 323 and 353, where the tail opens into the body.
  p.drawLine(1, 31, 323, 31);
  p.drawLine(353, 31, 365, 31);
  p.drawLine(1, 31, 1, 235);
  p.drawLine(365, 31, 365, 235);
  p.drawLine(1, 235, 365, 235);
  p.drawLine(353, 2, 353, 31);
  p.drawLine(353, 2, 323, 31);
  return image;
}

// The advanced size dialog's frame, white outside the shape: a pale orange
// balloon with rounded corners over rows 22 .. 147, a tail rising to its tip
// at (17, 3) with the vertical edge at column 17 and the slanted edge down to
// (34, 21), and the tool's title at the bottom left.
QImage SizeToolFrame(const QString& caption) {
  QImage image = Canvas(330, 150, Qt::white);
  QPainter p(&image);
  const QColor fill(255, 226, 186), line(214, 150, 80);
  p.setPen(line);
  p.setBrush(fill);
  p.drawRoundedRect(QRect(1, 22, 327, 125), 8, 8);
  p.setPen(Qt::NoPen);
  // Up to row 22, the body's top outline, so that the tail opens into the body.
  for (int y = 3; y <= 22; ++y) {
    // On rows 3 to 21 the edge moves from column 17 to 34, for example 17 + 9 * 17 / 18 = 25 on
    // row 12. Row 22 stops at 33 because column 34 there belongs to the outline.
    const int right = y == 22 ? 33 : 17 + (y - 3) * 17 / 18;
    for (int x = 17; x <= right; ++x) image.setPixelColor(x, y, fill);
  }
  p.setPen(line);
  p.drawLine(17, 3, 17, 22);
  p.drawLine(17, 3, 34, 21);
  // Joins the end of the slanted line at (34, 21) to the body's top outline on row 22.
  p.drawPoint(34, 22);
  p.setPen(QColor(120, 70, 20));
  p.setFont(Font(kJapaneseFont, 11, true));
  p.drawText(QRect(12, 128, 250, 16), Qt::AlignLeft | Qt::AlignVCenter, caption);
  return image;
}

QImage TabIcon(bool percent) {
  QImage image = Canvas(16, 16, Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(40, 40, 60));
  // Two letters need a smaller size than the single sign to fit the 16 columns.
  p.setFont(Font("DejaVu Sans", percent ? 12 : 9, true));
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, percent ? "%" : "px");
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the application object, which picks its platform when it is constructed. It
  // replaces a value set by the user, so the tool runs without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_assets OUTDIR\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  // mkpath also makes missing parent folders.
  if (!out.exists() && !QDir().mkpath(out.path())) return 1;
  struct Asset {
    std::string name;
    QImage image;
  };
  std::vector<Asset> assets;
  for (int density : {1, 2}) {
    // Set before the calls below, whose arguments do the drawing: each picture is already finished
    // when add receives it.
    g_density = density;
    auto add = [&](const char* name, QImage image) {
      QString file = QString::fromLatin1(name);
      if (density == 2) file.insert(file.lastIndexOf('.'), "@2x");
      assets.push_back({file.toStdString(), std::move(image)});
    };
    add("placeholder.png", Placeholder("ここにイメージをドラッグ＆ドロップ"));
    add("placeholder_en.png", Placeholder("Drag and drop a picture here"));
    add("button_load.png", ButtonFace(189, 31, "イメージを開く", DrawFolder, 15));
    add("button_load_en.png", ButtonFace(189, 31, "Open picture", DrawFolder, 15));
    add("button_save.png", ButtonFace(241, 30, "完了イメージを保存", DrawFloppy, 15));
    add("button_save_en.png", ButtonFace(241, 30, "Save the result", DrawFloppy, 15));
    add("button_run.png", RunButton(false));
    add("button_run_en.png", RunButton(true));
    add("glyph_web.png", WebGlyph());
    add("glyph_size_adv.png", SizeAdvGlyph());
    add("glyph_filter_limit.png", FilterLimitGlyph());
    add("drag_handle.png", DragHandle());
    add("header.jpg", Header("壁紙サイズへ、きれいに正確にリサイズ"));
    add("header_en.jpg", Header("Any picture to wallpaper size, clean and exact"));
    add("tab_pixels.png", TabIcon(false));
    add("tab_percent.png", TabIcon(true));
    // setPixelColor addresses physical pixels, so at density 2 the filled areas of these frames
    // would cover a quarter of the shape while the painter's lines had the full size.
    if (density == 1) {
      add("popup_frame.png", PopupFrame());
      add("size_tool_frame.png", SizeToolFrame("サイズ計算ツール（縦横比保持）"));
      add("size_tool_frame_en.png", SizeToolFrame("Size calculator (keeps the aspect)"));
    }
  }
  for (const auto& a : assets) {
    const QString path = out.filePath(QString::fromStdString(a.name));
    QImage image = a.image;
    // JPEG stores no transparency. The header's canvas is opaque already, so dropping the alpha
    // channel does not change its look.
    if (path.endsWith(".jpg")) image = image.convertToFormat(QImage::Format_RGB32);
    // With no format given, Qt chooses it from the file's extension; -1 means the default quality.
    // The first failure ends the run, and files saved before it stay in the folder.
    if (!image.save(path, nullptr, path.endsWith(".jpg") ? 92 : -1)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
