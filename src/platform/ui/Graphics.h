#pragma once

#include <cstdint>
#include <string>

class QPainter;

namespace pf {

class Picture;

// Drawing on a cell or a canvas, in the target's own coordinates. Colours are &hRRGGBB.
class Graphics {
 public:
  Graphics(QPainter& painter, int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  uint32_t ForeColor() const { return foreColor_; }
  void SetForeColor(uint32_t rgb);
  // True once a handler chose a colour (the layer then draws the text in it).
  bool ForeColorSet() const { return colorSet_; }
  const std::string& TextFont() const { return font_; }
  void SetTextFont(const std::string& name);
  int TextSize() const { return textSize_; }
  void SetTextSize(int size);
  bool Bold() const { return bold_; }
  void SetBold(bool b);

  void FillRect(int x, int y, int w, int h);
  void DrawRect(int x, int y, int w, int h);
  void ClearRect(int x, int y, int w, int h);
  void DrawLine(int x1, int y1, int x2, int y2);
  void DrawString(const std::string& text, int x, int y);
  void DrawPicture(const Picture& pic, int x, int y);
  int StringWidth(const std::string& text) const;
  int TextHeight() const;
  int TextAscent() const;

  QPainter& Painter() { return p_; }

 private:
  void ApplyFont();
  QPainter& p_;
  int width_;
  int height_;
  uint32_t foreColor_ = 0;
  bool colorSet_ = false;
  std::string font_;
  int textSize_ = 0;
  bool bold_ = false;
};

}  // namespace pf
