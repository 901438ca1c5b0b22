// File names as bytes on their way through Qt, and pictures named by what is no
// picture file: the real reason, and no wait on a FIFO.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <chrono>
#include <filesystem>
#include <future>

#include <QDir>
#include <QFileDialog>

#include "picture_fixtures.hpp"
#include "platform/qt/file_names.hpp"
#include "platform/qt/qt_platform.hpp"
#include "qt_support.hpp"
#include "platform/qt/picture_file.hpp"
#include "temp_files.hpp"

namespace ortlux::qt_test {
namespace {

namespace fs = std::filesystem;
using ortlux::testing::TempDir;

// Gives the text Qt would show for these bytes. Bytes that are not valid UTF-8 become U+FFFD, so
// this step can lose information.
QString shown(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// A lone \xE4 is not valid UTF-8, while \xC3\x9F is. The literal is split before "e.jpg" because
// the hex escape would otherwise swallow the "e" as another digit.
TEST(FileNames, BytesComeBackFromTheTextQtShows) {
  TempDir dir;
  fs::create_directory(dir / "K\xE4rten");
  ortlux::testing::write_file(dir / "K\xE4rten/karte.jpg", "x");
  ortlux::testing::write_file(dir / "stra\xC3\x9F" "e.jpg", "x");
  struct Row {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"utf8_name", dir / "stra\xC3\x9F" "e.jpg"},
      {"folder_that_is_not_utf8", dir / "K\xE4rten/karte.jpg"},
      {"new_file_in_a_folder_that_is_not_utf8", dir / "K\xE4rten/gps.log"},
      {"nothing_there_at_all", dir / "fehlt/gps.log"},
  };
  // U+FFFD no longer tells which byte it replaced, so the text alone cannot give "K\xE4rten" back.
  // In the third row the folder exists but gps.log does not; in the last one not even the folder
  // exists, and the bytes must still come back unchanged.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Path_Bytes(shown(r.bytes)), r.bytes);
  }
  EXPECT_TRUE(shown(dir / "K\xE4rten").contains(QChar(0xFFFD)));
  EXPECT_EQ(Path_Bytes(QString()), "");
}

TEST(FileNames, PictureInAFolderThatIsNotUtf8Loads) {
  TempDir dir;
  fs::create_directory(dir / "K\xE4rten");
  const std::string path = dir / "K\xE4rten/karte.bmp";
  // Saved under a plain name and then renamed by bytes, since a QString cannot carry the \xE4 to
  // the save call.
  ASSERT_TRUE(pattern(20, 10).save(shown(dir / "x.bmp"), "BMP"));
  fs::rename(dir / "x.bmp", path);
  QtPictureBox box{nullptr, box_spec(120, 90), 15, 15, true};
  const PictureLoad l = box.loadPicture(path);
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.himetric_width, pixels_to_himetric(20));
  // One pixel is compared as well, as the right width alone would not show that the content was
  // read.
  EXPECT_EQ(box.ownPicture().pixel(3, 4), pattern(20, 10).pixel(3, 4));
}

// Loads in the background; a load that does not come back within the bound is freed
// by opening the FIFO's other end, and fails the row.
PictureLoad load_without_waiting(const std::string& path, bool& waited) {
  // The future of std::async waits for its thread when destroyed, so a load stuck on a FIFO would
  // hang the whole test unless it is released first.
  auto f = std::async(std::launch::async, [&] { return read_picture_file(path).load; });
  waited = f.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
  if (waited) {
    // Opening the write end lets a blocked reader's open return, and closing it gives that reader
    // end of file. With O_NONBLOCK this open fails at once if nobody is reading, instead of
    // blocking in turn.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  return f.get();
}

// The names end in ".jpg" except for the bare device, so the reason must come from what the path
// leads to, not from its ending. The name with a NUL needs its length of 12 (6 + 1 + 5 bytes), or
// the string would stop at "/tmp/a".
TEST(FileNames, WhatIsNoPictureFileGivesItsRealReason) {
  TempDir dir;
  fs::create_directory(dir / "ordner.jpg");
  ASSERT_EQ(mkfifo((dir / "pipe.jpg").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir / "null.jpg");
  fs::create_symlink(dir / "fehlt.jpg", dir / "tot.jpg");
  struct Row {
    const char* name;
    std::string path;
    const char* reason;
  } rows[] = {
      {"missing_file", dir / "fehlt.jpg", "Die Datei ist nicht vorhanden."},
      {"dangling_link", dir / "tot.jpg", "Die Datei ist nicht vorhanden."},
      {"folder", dir / "ordner.jpg", "Die Datei kann nicht gelesen werden: das ist ein Verzeichnis."},
      {"fifo", dir / "pipe.jpg", "Die Datei kann nicht gelesen werden: keine gewöhnliche Datei."},
      {"device", "/dev/zero", "Die Datei kann nicht gelesen werden: keine gewöhnliche Datei."},
      {"link_to_a_device", dir / "null.jpg", "Die Datei kann nicht gelesen werden: keine gewöhnliche Datei."},
      {"name_with_a_nul", std::string("/tmp/a\0b.jpg", 12), "Der Dateiname enthält ein Nullzeichen."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    bool waited = false;
    const PictureLoad l = load_without_waiting(r.path, waited);
    EXPECT_FALSE(waited) << "the load waited on " << r.name;
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.error, r.reason);
  }
  // The refused load must also leave the FIFO in place.
  EXPECT_TRUE(fs::is_fifo(dir / "pipe.jpg"));
}

TEST(FileNames, OpenDialogGivesTheBytesOfANameThatIsNotUtf8) {
  TempDir dir;
  const std::string bytes = dir / "K\xE4rte.jpg";
  ortlux::testing::write_file(bytes, "x");
  const QString old_cwd = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(dir.path()));
  QtPlatform p{"./"};
  test::ModalScript script({[&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    // The name as the dialog's list shows it.
    test::Type_File_Name(dlg, QStringLiteral("K") + QChar(0xFFFD) + QStringLiteral("rte.jpg"));
  }});
  CommonDialog d{"", "Karten (*.jpg,*.gif,*.bmp)|*.jpg;*.gif;*.bmp"};
  p.ShowOpen(d);
  QDir::setCurrent(old_cwd);
  EXPECT_EQ(script.handled(), 1u);
  // The typed text held U+FFFD, yet the result must carry the \xE4 byte of the file on disk.
  EXPECT_EQ(d.FileName, bytes);
}

}  // namespace
}  // namespace ortlux::qt_test
