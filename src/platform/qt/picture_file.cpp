#include "platform/qt/picture_file.hpp"

#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/files.hpp"
#include "platform/qt/convert.hpp"

namespace ortlux {

namespace {

// The file as the decoders see it, noting whether a decoder wanted more than the file
// holds: Qt's readers fill a truncated picture with grey and report success.
class WatchedFile : public QIODevice {
 public:
  // Takes over the descriptor of a file opened for reading.
  explicit WatchedFile(int fd) : fd_(fd) {}
  bool open(OpenMode mode) override {
    if (!file_.open(fd_, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return false;
    return QIODevice::open(mode | QIODevice::Unbuffered);
  }
  void close() override {
    file_.close();
    QIODevice::close();
  }
  bool isSequential() const override { return false; }
  qint64 size() const override { return file_.size(); }
  bool seek(qint64 pos) override { return QIODevice::seek(pos) && file_.seek(pos); }
  QString fileError() const { return file_.errorString(); }

  bool asked_past_end = false;  // a read was asked for at the end of the file
  bool short_at_end = false;    // a read reached the end with less than it asked for

 protected:
  qint64 readData(char* data, qint64 max) override {
    if (max <= 0) return 0;
    if (file_.atEnd()) asked_past_end = true;
    const qint64 n = file_.read(data, max);
    if (n >= 0 && n < max && file_.atEnd()) short_at_end = true;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  int fd_;
  QFile file_;
};

// libjpeg tells of data it did not get only in a warning, which Qt's JPEG reader hands to
// the message handler ("Corrupt JPEG data: premature end of data segment", "Premature
// end of JPEG file") while it fills the rest of the picture with grey and reports
// success. For the time of one decoding this notes such a report. Every other message
// goes on to the handler installed before; the decoder's warnings are let through
// whatever the logging rules say, or a user's rules could hide the damage.
class DecoderReports {
 public:
  DecoderReports() {
    active_ = this;
    previous_handler_ = qInstallMessageHandler(&DecoderReports::handle);
    previous_filter_ = QLoggingCategory::installFilter(&DecoderReports::filter);
  }
  ~DecoderReports() {
    // Installing the filter before applies its rules to every category again.
    QLoggingCategory::installFilter(previous_filter_.exchange(nullptr));
    qInstallMessageHandler(previous_handler_.exchange(nullptr));
    active_ = nullptr;
  }
  DecoderReports(const DecoderReports&) = delete;
  DecoderReports& operator=(const DecoderReports&) = delete;

  bool data_missing() const { return data_missing_; }

 private:
  static bool from_jpeg_decoder(const char* category) {
    return category && std::strcmp(category, "qt.gui.imageio.jpeg") == 0;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    DecoderReports* self = active_;
    if (self && self->thread_ == std::this_thread::get_id() && from_jpeg_decoder(context.category) &&
        text.contains(QLatin1String("premature end"), Qt::CaseInsensitive)) {
      // Told to the user as a picture that cannot be loaded.
      self->data_missing_ = true;
      return;
    }
    if (QtMessageHandler previous = previous_handler_) previous(type, context, text);
  }
  // While the filter is being installed the one before is not known yet: the other
  // categories then keep the settings they have.
  static void filter(QLoggingCategory* category) {
    if (QLoggingCategory::CategoryFilter previous = previous_filter_) previous(category);
    if (from_jpeg_decoder(category->categoryName())) category->setEnabled(QtWarningMsg, true);
  }

  static inline std::atomic<DecoderReports*> active_{nullptr};
  static inline std::atomic<QtMessageHandler> previous_handler_{nullptr};
  static inline std::atomic<QLoggingCategory::CategoryFilter> previous_filter_{nullptr};
  const std::thread::id thread_ = std::this_thread::get_id();
  bool data_missing_ = false;
};

// Huffman coding spends at least one bit on every 8 x 8 block, so a JPEG with fewer
// bits than its header declares blocks is short (or coded arithmetically, which can
// be that small). Decoding it at full size would first take all the memory the header
// asks for, gigabytes for 32767 x 32767, only to fill it with grey.
bool jpeg_smaller_than_its_blocks(qint64 file_bytes, QSize size) {
  const qint64 blocks = qint64((size.width() + 7) / 8) * ((size.height() + 7) / 8);
  return file_bytes < blocks / 8;
}

// Opens the picture by its path as bytes, never blocking on a FIFO or a device; -1
// with the reason when it is no regular file that can be read.
int open_picture(const std::string& path, QString& why) {
  if (path.find('\0') != std::string::npos) {
    why = QStringLiteral("Der Dateiname enthält ein Nullzeichen.");
    return -1;
  }
  const int fd = Open_Regular_For_Reading(path);
  if (fd < 0) {
    const int err = errno;
    why = err == ENOENT ? QStringLiteral("Die Datei ist nicht vorhanden.")
                        : QStringLiteral("Die Datei kann nicht gelesen werden: %1.").arg(To_QString(Errno_Text(err)));
  }
  return fd;
}

struct Trial {
  bool read = false;
  bool data_missing = false;
  QString error;
};

// The decoder runs over the same data at a fraction of the size (the JPEG decoder
// scales while it decodes), so it reports what is missing for a few megabytes.
Trial decode_reduced(const std::string& path, QSize size) {
  Trial t;
  const int fd = open_picture(path, t.error);
  if (fd < 0) return t;
  WatchedFile file(fd);
  if (!file.open(QIODevice::ReadOnly)) {
    ::close(fd);
    return t;
  }
  QImageReader reader(&file);
  reader.setAutoTransform(false);
  reader.setScaledSize(QSize(std::max(1, size.width() / 16), std::max(1, size.height() / 16)));
  QImage small;
  DecoderReports reports;
  t.read = reader.read(&small);
  t.data_missing = reports.data_missing() || file.asked_past_end;
  t.error = reader.errorString();
  return t;
}

// Walks a GIF's blocks up to the end of its first image's data; false when the file
// ends before that.
bool gif_first_image_complete(QIODevice& f) {
  if (!f.seek(0)) return false;
  const QByteArray d = f.readAll();
  const auto* b = reinterpret_cast<const unsigned char*>(d.constData());
  const qsizetype n = d.size();
  qsizetype i = 13;
  if (n < i) return false;
  if (b[10] & 0x80) i += 3 * (qsizetype(1) << ((b[10] & 7) + 1));
  auto skip_sub_blocks = [&]() {
    while (i < n) {
      const int len = b[i++];
      if (len == 0) return true;
      i += len;
    }
    return false;
  };
  while (i < n) {
    const unsigned char kind = b[i++];
    if (kind == 0x21) {  // extension: label, then sub-blocks
      if (++i > n || !skip_sub_blocks()) return false;
    } else if (kind == 0x2C) {  // image: descriptor, local colours, code size, data
      if (i + 9 > n) return false;
      const unsigned char flags = b[i + 8];
      i += 9;
      if (flags & 0x80) i += 3 * (qsizetype(1) << ((flags & 7) + 1));
      return ++i <= n && skip_sub_blocks();
    } else {
      return false;
    }
  }
  return false;
}

// A large image whose pages are faulted in by a helper thread while the decoder fills
// it from the top: faulting in hundreds of megabytes costs about as much as decoding
// them, and the two then overlap. The kernel's populate leaves the contents alone, so
// the helper never touches a pixel the decoder wrote.
class PrefaultedImage {
 public:
  PrefaultedImage(QSize size, QImage::Format format, bool prefault) : image(size, format) {
#ifdef MADV_POPULATE_WRITE
    if (!prefault) return;
    constexpr qsizetype Worth = qsizetype(64) << 20;
    if (image.isNull() || image.sizeInBytes() < Worth) return;
    const long page = sysconf(_SC_PAGESIZE);
    auto* begin = reinterpret_cast<uchar*>((reinterpret_cast<uintptr_t>(image.bits()) + page - 1) & ~uintptr_t(page - 1));
    uchar* end = image.bits() + image.sizeInBytes();
    helper_ = std::thread([begin, end, this] {
      constexpr size_t Step = size_t(8) << 20;
      for (uchar* p = begin; p < end && !stop_.load(std::memory_order_relaxed); p += Step) {
        const size_t n = std::min(Step, static_cast<size_t>(end - p)) & ~size_t(4095);
        if (n == 0 || madvise(p, n, MADV_POPULATE_WRITE) != 0) return;
      }
    });
#endif
  }
  ~PrefaultedImage() { finish(); }
  void finish() {
    stop_ = true;
    if (helper_.joinable()) helper_.join();
  }
  QImage image;

 private:
  std::atomic<bool> stop_{false};
  std::thread helper_;
};

QString size_text(QSize s) { return QStringLiteral("%1 x %2 Pixel").arg(s.width()).arg(s.height()); }

PictureFile failed(const QString& why) {
  PictureFile r;
  r.load.ok = false;
  r.load.error = why.toStdString();
  return r;
}

}  // namespace

int32_t pixels_to_himetric(int pixels) {
  return static_cast<int32_t>(std::lround(static_cast<double>(pixels) * 2540.0 / 96.0));
}

PictureFile read_picture_file(const std::string& path) {
  // Qt refuses images over 128 MB by default; a map may be as large as 32767 pixels each way.
  QImageReader::setAllocationLimit(static_cast<int>((qint64(MaxPicturePixels) * MaxPicturePixels * 4 >> 20) + 1));

  QString why;
  const int fd = open_picture(path, why);
  if (fd < 0) return failed(why);
  WatchedFile file(fd);
  if (!file.open(QIODevice::ReadOnly)) {
    ::close(fd);
    return failed(QStringLiteral("Die Datei kann nicht gelesen werden."));
  }

  QImageReader reader(&file);
  reader.setAutoTransform(false);
  const QByteArray format = reader.format();
  if (format != "jpeg" && format != "gif" && format != "bmp")
    return failed(QStringLiteral("Die Datei ist kein Bild im Format JPEG, GIF oder BMP."));

  // The header tells the size; a picture too large is refused before anything is decoded.
  const QSize size = reader.size();
  if (size.width() > MaxPicturePixels || size.height() > MaxPicturePixels)
    return failed(QStringLiteral("Das Bild ist zu groß (%1, höchstens %2 x %2).").arg(size_text(size)).arg(MaxPicturePixels));

  const QString damaged = QStringLiteral("Die Bilddatei ist beschädigt (%1).");
  const QString incomplete = QStringLiteral("Die Bilddatei ist unvollständig.");
  if (format == "jpeg" && size.isValid() && jpeg_smaller_than_its_blocks(file.size(), size)) {
    const Trial t = decode_reduced(path, size);
    if (!t.read) return failed(damaged.arg(t.error));
    if (t.data_missing) return failed(incomplete);
  }

  // Decode straight into an image of the reader's own format, made here so that a lack
  // of memory is told as such.
  const QImage::Format native = reader.imageFormat();
  const bool known = size.isValid() && native != QImage::Format_Invalid;
  // Only a JPEG decoder writes every row even of a short file; a BMP whose header
  // promises more than the file holds must not cost the memory it promises.
  PrefaultedImage target(known ? size : QSize(), native, format == "jpeg");
  if (known && target.image.isNull())
    return failed(QStringLiteral("Nicht genug Speicher für das Bild (%1).").arg(size_text(size)));
  bool read = false, data_missing = false;
  {
    DecoderReports reports;
    read = reader.read(&target.image);
    data_missing = reports.data_missing();
  }
  target.finish();
  QImage image = std::move(target.image);
  if (!read) return failed(damaged.arg(reader.errorString()));
  // A JPEG cut short, also one with an end marker put behind the cut, is told by its
  // decoder; a warning that loses nothing (extraneous bytes before a marker) is not.
  const bool truncated = format == "jpeg" ? file.asked_past_end || data_missing
                         : format == "bmp" ? file.short_at_end || file.asked_past_end
                                           : !gif_first_image_complete(file);
  if (truncated) return failed(incomplete);
  if (image.width() > MaxPicturePixels || image.height() > MaxPicturePixels)
    return failed(QStringLiteral("Das Bild ist zu groß (%1, höchstens %2 x %2).")
                      .arg(size_text(image.size()))
                      .arg(MaxPicturePixels));

  // A map is opaque: a transparent colour or an alpha channel shows its stored colour.
  if (image.hasAlphaChannel()) {
    if (image.format() == QImage::Format_Indexed8) {
      QList<QRgb> table = image.colorTable();
      for (QRgb& c : table) c = qRgb(qRed(c), qGreen(c), qBlue(c));
      image.setColorTable(table);
    } else {
      image.convertTo(QImage::Format_RGB32);
    }
  }

  PictureFile r;
  r.image = std::move(image);
  r.load.ok = true;
  r.load.himetric_width = pixels_to_himetric(r.image.width());
  r.load.himetric_height = pixels_to_himetric(r.image.height());
  return r;
}

}  // namespace ortlux
