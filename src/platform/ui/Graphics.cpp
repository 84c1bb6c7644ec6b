/*
 * Passes drawing calls to a borrowed QPainter, which must outlive this object. Colour and font
 * setters store their value and apply it to the painter at once, so they affect only what is drawn
 * afterwards. The constructor sets the pen but no font, so the painter's own font holds until a
 * font setter runs.
 */
#include "platform/ui/Graphics.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/ui/FontMap.h"
#include "platform/ui/Picture.h"

namespace pf {
namespace {
QColor Rgb(uint32_t c) {
  // 0x3366CC gives red 51, green 102 and blue 204; bits above the lowest 24 are dropped.
  return QColor((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff);
}
}  // namespace

Graphics::Graphics(QPainter& painter, int width, int height)
    : p_(painter), width_(width), height_(height) {
  p_.setPen(Rgb(foreColor_));
}

void Graphics::SetForeColor(uint32_t rgb) {
  foreColor_ = rgb;
  colorSet_ = true;
  p_.setPen(Rgb(rgb));
}

void Graphics::SetTextFont(const std::string& name) {
  font_ = name;
  ApplyFont();
}
void Graphics::SetTextSize(int size) {
  textSize_ = size;
  ApplyFont();
}
void Graphics::SetBold(bool b) {
  bold_ = b;
  ApplyFont();
}
void Graphics::ApplyFont() {
  // Built from all three stored values, so the order of the setters does not matter.
  p_.setFont(FontFor(font_, textSize_, bold_));
}

void Graphics::FillRect(int x, int y, int w, int h) {
  p_.fillRect(x, y, w, h, Rgb(foreColor_));
}
void Graphics::DrawRect(int x, int y, int w, int h) {
  p_.setBrush(Qt::NoBrush);
  // A one-pixel outline reaches one pixel beyond the size Qt is given: w = 10 passes 9 and covers
  // x to x + 9.
  p_.drawRect(x, y, w - 1, h - 1);
}
void Graphics::ClearRect(int x, int y, int w, int h) {
  p_.eraseRect(x, y, w, h);
}
void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
  p_.drawLine(x1, y1, x2, y2);
}
void Graphics::DrawString(const std::string& text, int x, int y) {
  // Here y is the text's baseline, not its top.
  p_.drawText(x, y, QString::fromStdString(text));
}
void Graphics::DrawPicture(const Picture& pic, int x, int y) {
  p_.drawPixmap(x, y, pic.PixmapFor(p_.device() ? p_.device()->devicePixelRatioF() : 1.0));
}
int Graphics::StringWidth(const std::string& text) const {
  return p_.fontMetrics().horizontalAdvance(QString::fromStdString(text));
}
int Graphics::TextHeight() const {
  return p_.fontMetrics().height();
}
int Graphics::TextAscent() const {
  return p_.fontMetrics().ascent();
}

}  // namespace pf
