#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Every picture we ship is a drawing, not a placeholder square: decoded by Qt it has more
// than a dozen colours. A drawing's PNG (the size the code lays it out at, and what is shown
// without the SVG plugin) matches it, and a PNG's @2x twin is twice its size.
TEST(BundlePicturesTest, EveryShippedPictureIsARealDrawing) {
  const QDir dir(qEnvironmentVariable("QUORVIN_SOURCE_DIR") + "/resources");
  const QStringList files = dir.entryList({"*.png", "*.svg"}, QDir::Files);
  ASSERT_FALSE(files.isEmpty()) << dir.path().toStdString();
  auto sizeOf = [&](const QString& file) { return QImageReader(dir.filePath(file)).size(); };
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    QImageReader reader(dir.filePath(file));
    const QImage img = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) colours.insert(img.pixel(x, y));
    EXPECT_GT(colours.size(), 12);
    const QFileInfo info(file);
    if (file.endsWith("@2x.png")) {
      const QString single = file.chopped(7) + ".png";
      ASSERT_TRUE(dir.exists(single));
      EXPECT_EQ(img.size(), sizeOf(single) * 2);
    } else if (info.suffix() == "svg") {
      const QString png = info.completeBaseName() + ".png";
      ASSERT_TRUE(dir.exists(png));
      EXPECT_EQ(img.size(), sizeOf(png));
    }
  }
}

}  // namespace
