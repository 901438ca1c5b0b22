// Loading map pictures into a picture box: formats, failures, HIMETRIC.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <sys/resource.h>

#include <cstdlib>

#include "picture_fixtures.hpp"
#include "platform/qt/picture_file.hpp"

namespace ortlux::qt_test {
namespace {

// Loads picture files, sound and damaged, into a picture box and checks the pixels, the HIMETRIC
// size and the reason given for a refusal. Each test gets a fresh temporary directory and box; it
// writes its file there, calls loadPicture, then looks at both the returned result and the state
// of the box. Damaged files are forged by helpers that write or patch headers, or are cut from
// good files just saved. Two tests also change process-wide Qt state, the message handler or the
// logging rules, and reset it before any check of the load's outcome.
class PictureLoad_ : public ::testing::Test {
 protected:
  QString path(const char* name) const { return dir.filePath(name); }
  // A BMP file header and info header declaring w x h at 24 bits, with no pixel data.
  QString bmp_header_only(const char* name, int32_t w, int32_t h) {
    // 14 bytes of file header and 40 of info header; all numbers in them are little-endian.
    QByteArray b(54, '\0');
    auto put32 = [&](int at, uint32_t v) { qToLittleEndian(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    // The size claimed for the whole file, in unsigned arithmetic: 32768 x 10 gives 54 + 983040 =
    // 983094, though only 54 bytes are written.
    put32(2, 54 + uint32_t(w) * 3 * uint32_t(h));
    // Pixel data is said to start at byte 54, which is just where the file ends.
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    qToLittleEndian<uint16_t>(1, b.data() + 26);
    qToLittleEndian<uint16_t>(24, b.data() + 28);
    write_bytes(path(name), b);
    return path(name);
  }
  // A small JPEG whose frame header is changed to declare w x h: a few hundred bytes
  // that hold one MCU of data.
  QString jpeg_declaring(const char* name, int w, int h) {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(qRgb(90, 120, 150));
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    QByteArray b = buf.data();
    // FF C0 opens the baseline frame header. After the marker come two bytes of length and one of
    // precision, so the height lies at +5 and the width at +7, both big-endian.
    const qsizetype sof = b.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0) return {};
    qToBigEndian<uint16_t>(uint16_t(h), b.data() + sof + 5);
    qToBigEndian<uint16_t>(uint16_t(w), b.data() + sof + 7);
    write_bytes(path(name), b);
    return path(name);
  }
  QString gif_of(const QImage& img, const char* name) {
    // An empty path tells the caller that no GIF could be made, so it can skip or leave out its
    // GIF case.
    if (QStandardPaths::findExecutable("convert").isEmpty()) return {};
    const QString bmp = path("gif_source.bmp");
    img.save(bmp, "BMP");
    // Without dithering the colours stay exact: pattern() uses at most 8 x 8 x 4 = 256 of them, as
    // many as a GIF palette holds.
    QProcess::execute("convert", {bmp, "+dither", path(name)});
    return QFile::exists(path(name)) ? path(name) : QString();
  }

  QTemporaryDir dir;
  QtPictureBox box{nullptr, box_spec(120, 90), 15, 15, true};
};

TEST_F(PictureLoad_, ReadsBmpGifAndJpegWithTheirSizeInHimetric) {
  const QImage pic = pattern(100, 50);
  QImage smooth(100, 50, QImage::Format_RGB32);  // JPEG keeps smooth pictures close
  // The factors keep each channel within 0 to 255: at most 198, 196 and 200.
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) smooth.setPixel(x, y, qRgb(x * 2, y * 4, 200 - x));
  ASSERT_TRUE(pic.save(path("map.bmp"), "BMP"));
  ASSERT_TRUE(smooth.save(path("map.jpg"), "JPG", 95));
  const QString gif = gif_of(pic, "map.gif");
  if (gif.isEmpty()) GTEST_SKIP() << "ImageMagick's convert is needed to make a GIF";

  struct Row {
    const char* name;
    QString file;
    const QImage& source;
    bool exact;
  } rows[] = {{"bmp", path("map.bmp"), pic, true}, {"gif", gif, pic, true}, {"jpeg", path("map.jpg"), smooth, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const ortlux::PictureLoad l = box.loadPicture(r.file.toStdString());
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(l.himetric_width, 2646);  // 100 x 2540 / 96 = 2645.8
    EXPECT_EQ(l.himetric_height, 1323);  // 50 x 2540 / 96 = 1322.9
    ASSERT_TRUE(box.hasPicture());
    // Decoders may deliver other formats, such as a palette for GIF; one common format makes the
    // pixels comparable.
    const QImage own = box.ownPicture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(own.size(), QSize(100, 50));
    int worst = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 100; ++x) {
        const QRgb a = own.pixel(x, y), b = r.source.pixel(x, y);
        // The three channel differences are added up, so the JPEG limit of 24 applies to their
        // sum: 8 off in every channel already fails.
        const int d = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        worst = std::max(worst, d);
      }
    if (r.exact) {
      EXPECT_EQ(worst, 0);
    } else {
      EXPECT_LT(worst, 24);  // lossy, but the same picture
    }
  }
}

TEST_F(PictureLoad_, HimetricOfPixelsAsAnOlePictureAt96Dpi) {
  // Rounded to the nearest unit, not cut off: 1 pixel is 26.46 and gives 26, 15999 pixels are
  // 423306.875 and give 423307.
  EXPECT_EQ(pixels_to_himetric(1), 26);
  EXPECT_EQ(pixels_to_himetric(96), 2540);
  EXPECT_EQ(pixels_to_himetric(15999), 423307);
  EXPECT_EQ(pixels_to_himetric(32767), 866960);
}

TEST_F(PictureLoad_, FailuresGiveAReasonAndLeaveNoPicture) {
  const QImage pic = pattern(64, 48);
  ASSERT_TRUE(pic.save(path("good.bmp"), "BMP"));
  ASSERT_TRUE(pic.save(path("good.jpg"), "JPG"));
  const QByteArray jpg = file_bytes(path("good.jpg")), bmp = file_bytes(path("good.bmp"));
  write_bytes(path("half.jpg"), jpg.left(jpg.size() / 2));
  // FF D9 is the end-of-image marker. With it the file closes properly, so the missing half cannot
  // be noticed by looking at the last bytes alone.
  write_bytes(path("half_with_end.jpg"), jpg.left(jpg.size() / 2) + QByteArray("\xFF\xD9", 2));
  write_bytes(path("half.bmp"), bmp.left(bmp.size() / 2));
  write_bytes(path("text.jpg"), "Dies ist keine Karte.\r\n");
  write_bytes(path("empty.bmp"), "");
  const QImage png = pattern(10, 10);
  ASSERT_TRUE(png.save(path("other.png"), "PNG"));
  struct Row {
    const char* name;
    QString file;
    const char* reason_contains;
  } rows[] = {
      {"missing file", path("nowhere.jpg"), "nicht vorhanden"},
      {"text named .jpg", path("text.jpg"), "kein Bild"},
      {"empty file", path("empty.bmp"), "kein Bild"},
      {"other format", path("other.png"), "kein Bild"},
      {"truncated jpeg", path("half.jpg"), "unvollständig"},
      {"jpeg cut in half with an end marker", path("half_with_end.jpg"), "unvollständig"},
      {"jpeg declaring 32767 x 32767 in a few hundred bytes", jpeg_declaring("huge.jpg", 32767, 32767),
       "unvollständig"},
      {"jpeg declaring 20000 x 100 in a few hundred bytes", jpeg_declaring("strip.jpg", 20000, 100),
       "unvollständig"},
      {"truncated bmp", path("half.bmp"), "unvollständig"},
      {"wider than 32767", bmp_header_only("wide.bmp", 32768, 10), "zu groß"},
      {"higher than 32767", bmp_header_only("high.bmp", 10, 40000), "zu groß"},
  };
  const QString gif = gif_of(pic, "good.gif");
  // Copied into a vector so that the GIF row can join when a GIF could be made.
  std::vector<Row> all(std::begin(rows), std::end(rows));
  if (!gif.isEmpty()) {
    const QByteArray g = file_bytes(gif);
    write_bytes(path("half.gif"), g.left(g.size() / 2));
    all.push_back({"truncated gif", path("half.gif"), "unvollständig"});
  }
  for (const Row& r : all) {
    SCOPED_TRACE(r.name);
    // A good picture goes in first for every row, so hasPicture() being false below shows that the
    // failed load removed it.
    ASSERT_TRUE(box.loadPicture(path("good.bmp").toStdString()).ok);
    const ortlux::PictureLoad l = box.loadPicture(r.file.toStdString());
    EXPECT_FALSE(l.ok);
    // Compared as QString because the reasons hold umlauts; a part of the message is enough.
    EXPECT_NE(QString::fromStdString(l.error).indexOf(QString::fromUtf8(r.reason_contains)), -1) << l.error;
    EXPECT_FALSE(box.hasPicture());
    EXPECT_EQ(l.himetric_width, 0);
  }
}

// What the header of a short file promises is not taken before the decoder has had its
// say: 32767 x 32767 pixels would be 4 GB.
TEST_F(PictureLoad_, JpegDeclaringAHugePictureIsRefusedWithoutItsMemory) {
  const QString huge = jpeg_declaring("huge.jpg", 32767, 32767);
  ASSERT_FALSE(huge.isEmpty());
  ASSERT_LT(file_bytes(huge).size(), 700);
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const ortlux::PictureLoad l = box.loadPicture(huge.toStdString());
  getrusage(RUSAGE_SELF, &after);
  EXPECT_FALSE(l.ok);
  EXPECT_NE(QString::fromStdString(l.error).indexOf(QStringLiteral("unvollständig")), -1) << l.error;
  EXPECT_FALSE(box.hasPicture());
  // ru_maxrss is the peak of the whole process, in kilobytes on Linux, so the limit is 1 GB of
  // growth, well under the 4 GB of the full picture.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 1024L * 1024) << "kilobytes more at the peak";
}

// Records every message; the loader must pass on what is not its own.
struct RecordedMessages {
  // Static because a Qt message handler is a plain function without an object. The list outlives a
  // test, so clear it before recording.
  static inline QStringList texts;
  static void record(QtMsgType, const QMessageLogContext&, const QString& text) { texts << text; }
};

// Many real JPEGs carry bytes between their segments: a warning that loses nothing.
TEST_F(PictureLoad_, JpegWithExtraneousBytesBeforeAMarkerLoadsWhole) {
  QImage smooth(120, 80, QImage::Format_RGB32);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) smooth.setPixel(x, y, qRgb(x * 2, y * 3, 255 - x));
  ASSERT_TRUE(smooth.save(path("clean.jpg"), "JPG", 90));
  QByteArray b = file_bytes(path("clean.jpg"));
  // FF DA starts the scan; bytes put right before it lie between two segments and leave the image
  // data whole.
  const qsizetype sos = b.indexOf(QByteArray("\xFF\xDA", 2));
  ASSERT_GT(sos, 0);
  // The length must be given: the first byte is zero and would end the string at once.
  b.insert(sos, QByteArray("\x00\x01\x02", 3));
  write_bytes(path("extra.jpg"), b);

  RecordedMessages::texts.clear();
  const QtMessageHandler before = qInstallMessageHandler(&RecordedMessages::record);
  const ortlux::PictureLoad l = box.loadPicture(path("extra.jpg").toStdString());
  // Puts the old handler back and returns the one in place until now, which shows whether the
  // loader restored ours.
  const QtMessageHandler after = qInstallMessageHandler(before);
  EXPECT_EQ(after, &RecordedMessages::record) << "the loader left its own message handler behind";
  ASSERT_TRUE(l.ok) << l.error;
  // Guards the test itself: without this warning the file would not exercise the case. It also
  // shows that the loader passed the message on.
  EXPECT_TRUE(RecordedMessages::texts.join(QLatin1Char('\n')).contains(QStringLiteral("extraneous bytes")))
      << "the file did not make the decoder warn: " << RecordedMessages::texts.join(QLatin1Char('\n')).toStdString();

  QImage clean;
  ASSERT_TRUE(clean.load(path("clean.jpg")));
  // Compared with the undamaged JPEG as decoded, not with the source image, so compression loss
  // plays no part and equality can be exact.
  EXPECT_EQ(box.ownPicture().convertToFormat(QImage::Format_RGB32), clean.convertToFormat(QImage::Format_RGB32));
}

// A user's logging rules may silence Qt's warnings; the damage is still seen.
TEST_F(PictureLoad_, CutJpegIsRefusedAlsoWhenLoggingRulesSilenceTheDecoder) {
  const QImage pic = pattern(64, 48);
  ASSERT_TRUE(pic.save(path("good.jpg"), "JPG"));
  const QByteArray jpg = file_bytes(path("good.jpg"));
  write_bytes(path("half_with_end.jpg"), jpg.left(jpg.size() / 2) + QByteArray("\xFF\xD9", 2));
  QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
  const ortlux::PictureLoad l = box.loadPicture(path("half_with_end.jpg").toStdString());
  // A category made here takes on the rules in force now, so this must come before the reset in
  // the next statement.
  const bool jpeg_warnings_after = QLoggingCategory("qt.gui.imageio.jpeg").isWarningEnabled();
  QLoggingCategory::setFilterRules(QString());
  EXPECT_FALSE(l.ok);
  EXPECT_NE(QString::fromStdString(l.error).indexOf(QStringLiteral("unvollständig")), -1) << l.error;
  EXPECT_FALSE(jpeg_warnings_after) << "the user's rules were not put back";
}

TEST_F(PictureLoad_, PicturesUpTo32767PixelsLoad) {
  // 32767 x 1 is within the limit and cheap to decode.
  QImage strip(32767, 1, QImage::Format_RGB32);
  strip.fill(qRgb(10, 200, 30));
  ASSERT_TRUE(strip.save(path("strip.bmp"), "BMP"));
  const ortlux::PictureLoad l = box.loadPicture(path("strip.bmp").toStdString());
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.himetric_width, 866960);
  // The last column, to show that the strip was decoded to its full width.
  EXPECT_EQ(box.ownPicture().pixel(32766, 0), qRgb(10, 200, 30));
}

}  // namespace
}  // namespace ortlux::qt_test
