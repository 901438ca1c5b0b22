/*
 * Runs message boxes, the input box and the open and save dialogs through QtPlatform, checking
 * both what the user sees and what the caller gets back. Those calls return only once their dialog
 * has closed, so a test sets up its ModalScript first; the handler then inspects the live widget
 * and ends it with a click, accept, reject or typed name. What the handler saw leaves through
 * variables captured by reference, to be compared after the call. The file dialog tests share a
 * fixture that makes a filled temporary folder the current directory, and the German text tests
 * read one widget text per row.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLabel>
#include <QToolButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <set>

#include "platform/qt/dialogs.hpp"
#include "platform/qt/qt_platform.hpp"
#include "qt_support.hpp"

using namespace ortlux;
using test::ModalScript;

namespace {

struct BoxRow {
  const char* name;
  MsgStyle style;
  QMessageBox::Icon icon;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const BoxRow& r, std::ostream* os) { *os << r.name; }

class MessageBoxes : public ::testing::TestWithParam<BoxRow> {};

// The text holds "<C:\x.jpg>" on purpose: as rich text the part in angle brackets could be taken
// for a tag and vanish, so the box has to be set to plain text.
TEST_P(MessageBoxes, ShowTitleTextAndOkModally) {
  QtPlatform p("./");
  std::string seen_text, seen_title;
  ModalScript script({[&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    // A failing ASSERT leaves the handler only, not the test; the checks after MsgBox still run.
    ASSERT_NE(box, nullptr);
    seen_text = box->text().toStdString();
    seen_title = box->windowTitle().toStdString();
    EXPECT_EQ(box->icon(), GetParam().icon);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_TRUE(box->isModal());
    box->button(QMessageBox::Ok)->click();
  }});
  p.MsgBox("Datei <C:\\x.jpg> fehlt", GetParam().style, "Kurz-Anleitung");
  // The checks inside the handler prove nothing if no box ever came up, so the count is checked
  // too.
  EXPECT_EQ(script.handled(), 1u);
  EXPECT_EQ(seen_text, "Datei <C:\\x.jpg> fehlt");
  EXPECT_EQ(seen_title, "Kurz-Anleitung");
}

// The last argument turns the row's name into the test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dialogs, MessageBoxes,
                         ::testing::Values(BoxRow{"Information", MsgStyle::Information, QMessageBox::Information},
                                           BoxRow{"Critical", MsgStyle::Critical, QMessageBox::Critical}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InputBox, ShowsPromptTitleDefaultAndGivesTheTextWhenConfirmed) {
  QtPlatform p("./");
  ModalScript script({[&](QWidget* w) {
    auto* dlg = qobject_cast<QInputDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->labelText().toStdString(), "Länge in Grad.Minute");
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Den 1. Kalibrierungspunkt setzen");
    EXPECT_EQ(dlg->textValue().toStdString(), "01131.000");
    EXPECT_TRUE(dlg->isModal());
    // Differs from the default "01131.000", so the result can only be the confirmed text.
    dlg->setTextValue(QStringLiteral("11.5"));
    dlg->accept();
  }});
  EXPECT_EQ(p.InputBox("Länge in Grad.Minute", "Den 1. Kalibrierungspunkt setzen", "01131.000"), "11.5");
}

TEST(InputBox, CancelledGivesTheEmptyText) {
  QtPlatform p("./");
  ModalScript script({[&](QWidget* w) {
    auto* dlg = qobject_cast<QInputDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    // Changed before the reject, so that neither the default nor the typed text may come back
    // after a cancel.
    dlg->setTextValue(QStringLiteral("typed, then cancelled"));
    dlg->reject();
  }});
  EXPECT_EQ(p.InputBox("Breite", "Titel", "4807.038"), "");
}

// Input is a "label|patterns" list. Letters become classes of both cases, so "*.jpg" turns into
// "*.[jJ][pP][gG]", and the semicolons between patterns become spaces. The label keeps its own
// parentheses, with the patterns in a further pair behind it. "*.*" becomes "*", which also
// matches names without a dot. Two pairs give two filters, an empty text gives none.
TEST(FileFilters, PairsBecomeQtFiltersMatchingAnyCase) {
  const QStringList f = Qt_Name_Filters("Karten (*.jpg,*.gif,*.bmp)|*.jpg;*.gif;*.bmp");
  ASSERT_EQ(f.size(), 1);
  EXPECT_EQ(f[0].toStdString(), "Karten (*.jpg,*.gif,*.bmp) (*.[jJ][pP][gG] *.[gG][iI][fF] *.[bB][mM][pP])");
  EXPECT_EQ(Qt_Name_Filters("Alle Dateien|*.*"), QStringList{"Alle Dateien (*)"});
  EXPECT_EQ(Qt_Name_Filters("A|*.txt|B|*.*").size(), 2);
  EXPECT_TRUE(Qt_Name_Filters("").isEmpty());
}

// A folder with maps in both cases and a file the map filter must not offer.
class FileDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"KARTE.JPG", "umland.gif", "Plan.Bmp", "notizen.txt", "alt.log"}) {
      // The QFile goes out of scope at the end of each round, which closes it and puts its byte on
      // disk before a dialog lists the folder.
      QFile f(dir.filePath(QString::fromLatin1(name)));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("x");
    }
    // The current directory belongs to the whole process, so the old one is kept for TearDown,
    // which runs before the members are destroyed and the temporary folder is deleted.
    old_cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
  }
  void TearDown() override { QDir::setCurrent(old_cwd); }

  // The names the dialog's list offers, once its model has loaded them.
  static std::set<std::string> offered(QFileDialog* dlg) {
    // Both lookups rely on Qt's own dialog being built from child widgets. If either is missing
    // the set stays empty and the caller's comparison fails.
    auto* model = dlg->findChild<QFileSystemModel*>();
    auto* view = dlg->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    std::set<std::string> names;
    if (!model || !view) return names;
    // QFileSystemModel fills its rows in the background, so they are not there when the dialog
    // opens. Three is the number of maps SetUp makes; after 5000 ms the loop takes whatever is
    // listed.
    test::Wait_Until([&] { return view->model()->rowCount(view->rootIndex()) >= 3; }, 5000);
    for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
      names.insert(view->model()->index(r, 0, view->rootIndex()).data().toString().toStdString());
    return names;
  }

  QTemporaryDir dir;
  QString old_cwd;
  QtPlatform p{"./"};
};

TEST_F(FileDialogs, OpenOffersMapsWhateverTheirCaseAndGivesTheChosenPath) {
  std::set<std::string> names;
  ModalScript script({[&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    // A native dialog would have no Qt children for offered() to search.
    EXPECT_TRUE(dlg->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dlg->acceptMode(), QFileDialog::AcceptOpen);
    // Read before the name is typed, while the dialog is still open.
    names = offered(dlg);
    test::Type_File_Name(dlg, QStringLiteral("KARTE.JPG"));
  }});
  CommonDialog d{"", "Karten (*.jpg,*.gif,*.bmp)|*.jpg;*.gif;*.bmp"};
  p.ShowOpen(d);
  // "notizen.txt" and "alt.log" are filtered out, while upper, lower and mixed case endings pass.
  EXPECT_EQ(names, (std::set<std::string>{"KARTE.JPG", "Plan.Bmp", "umland.gif"}));
  EXPECT_EQ(d.FileName, dir.filePath(QStringLiteral("KARTE.JPG")).toStdString());
}

TEST_F(FileDialogs, OpenCancelledGivesAnEmptyFileName) {
  ModalScript script({[&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    dlg->reject();
  }});
  // Starts with an earlier choice, so an empty name afterwards shows that cancelling clears it.
  CommonDialog d{"/earlier/choice.jpg", "Karten (*.jpg,*.gif,*.bmp)|*.jpg;*.gif;*.bmp"};
  p.ShowOpen(d);
  EXPECT_EQ(d.FileName, "");
}

// The log file is meant to be replaced: an existing one is taken with no question.
TEST_F(FileDialogs, SaveTakesAnExistingFileWithoutAskingAndOffersEveryFile) {
  std::set<std::string> names;
  ModalScript script({[&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->acceptMode(), QFileDialog::AcceptSave);
    names = offered(dlg);
    test::Type_File_Name(dlg, QStringLiteral("alt.log"));
  }});
  CommonDialog d{"", "Alle Dateien|*.*"};
  p.ShowSave(d);
  // The three maps plus the text and log files: "*.*" leaves nothing out.
  EXPECT_EQ(names.size(), 5u);
  EXPECT_EQ(d.FileName, dir.filePath(QStringLiteral("alt.log")).toStdString());
}

// "neu.nmea" is none of the files SetUp made, so the path must come from the typed name and the
// current directory, not from an entry in the list.
TEST_F(FileDialogs, SaveGivesANewName) {
  ModalScript script({[&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    test::Type_File_Name(dlg, QStringLiteral("neu.nmea"));
  }});
  CommonDialog d{"", "Alle Dateien|*.*"};
  p.ShowSave(d);
  EXPECT_EQ(d.FileName, dir.filePath(QStringLiteral("neu.nmea")).toStdString());
}

TEST_F(FileDialogs, SaveCancelledGivesAnEmptyFileName) {
  ModalScript script({[&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    dlg->reject();
  }});
  CommonDialog d{"", "Alle Dateien|*.*"};
  p.ShowSave(d);
  EXPECT_EQ(d.FileName, "");
}

// Qt's own texts in the dialogs are German, as every text the user sees: read from the
// widgets as shown.
enum class Shown { Open, Save, Input };

// Each row names the dialog to open, how to fetch one text from it while it is up, and the German
// text expected there.
struct GermanRow {
  const char* name;
  Shown dialog;
  std::function<QString(QWidget*)> read;
  const char* german;
};

void PrintTo(const GermanRow& r, std::ostream* os) { *os << r.name; }

// A missing widget gives a marker text instead of a null dereference inside the open dialog, so
// the row fails with a readable value. The other two readers do the same.
QString label(QWidget* w, const char* name) {
  auto* l = w->findChild<QLabel*>(QLatin1String(name));
  return l ? l->text() : QStringLiteral("<no label>");
}

// Looks the button up by its standard role, so its text plays no part in finding it.
QString button(QWidget* w, QDialogButtonBox::StandardButton which) {
  auto* box = w->findChild<QDialogButtonBox*>();
  QPushButton* b = box ? box->button(which) : nullptr;
  return b ? b->text() : QStringLiteral("<no button>");
}

QString tool_tip(QWidget* w, const char* name) {
  auto* b = w->findChild<QToolButton*>(QLatin1String(name));
  return b ? b->toolTip() : QStringLiteral("<no button>");
}

class GermanTexts : public ::testing::TestWithParam<GermanRow> {};

TEST_P(GermanTexts, OfQtsDialogs) {
  const GermanRow& r = GetParam();
  QtPlatform p("./");
  QString seen;
  ModalScript script({[&](QWidget* w) {
    // Copied before the reject, as the widget need not outlive the call that showed it. If no
    // dialog appears, seen stays empty and matches no row.
    seen = r.read(w);
    static_cast<QDialog*>(w)->reject();
  }});
  CommonDialog d{"", "Karten (*.jpg,*.gif,*.bmp)|*.jpg;*.gif;*.bmp"};
  // Exactly one of the three conditions holds per row. What the call gives back is ignored, since
  // the dialog is always rejected.
  if (r.dialog == Shown::Open) p.ShowOpen(d);
  if (r.dialog == Shown::Save) p.ShowSave(d);
  if (r.dialog == Shown::Input) p.InputBox("Länge in Grad.Minute", "Den 1. Kalibrierungspunkt setzen", "01131.000");
  EXPECT_EQ(seen.toStdString(), r.german);
}

// The "&" is part of the text Qt returns and marks the shortcut letter: "Datei&name:" answers to
// Alt+N, "S&peichern" to Alt+P. A translation with another shortcut therefore fails its row.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, GermanTexts,
    ::testing::Values(
        GermanRow{"open_look_in", Shown::Open, [](QWidget* w) { return label(w, "lookInLabel"); }, "Suchen in:"},
        GermanRow{"open_file_name", Shown::Open, [](QWidget* w) { return label(w, "fileNameLabel"); },
                  "Datei&name:"},
        GermanRow{"open_files_of_type", Shown::Open, [](QWidget* w) { return label(w, "fileTypeLabel"); },
                  "Dateien des Typs:"},
        GermanRow{"open_button", Shown::Open, [](QWidget* w) { return button(w, QDialogButtonBox::Open); },
                  "&Öffnen"},
        GermanRow{"open_cancel", Shown::Open, [](QWidget* w) { return button(w, QDialogButtonBox::Cancel); },
                  "Abbrechen"},
        GermanRow{"open_back_tip", Shown::Open, [](QWidget* w) { return tool_tip(w, "backButton"); }, "Zurück"},
        GermanRow{"open_new_folder_tip", Shown::Open, [](QWidget* w) { return tool_tip(w, "newFolderButton"); },
                  "Neuen Ordner erstellen"},
        GermanRow{"save_file_name", Shown::Save, [](QWidget* w) { return label(w, "fileNameLabel"); },
                  "Datei&name:"},
        GermanRow{"save_button", Shown::Save, [](QWidget* w) { return button(w, QDialogButtonBox::Save); },
                  "S&peichern"},
        GermanRow{"save_cancel", Shown::Save, [](QWidget* w) { return button(w, QDialogButtonBox::Cancel); },
                  "Abbrechen"},
        GermanRow{"input_ok", Shown::Input, [](QWidget* w) { return button(w, QDialogButtonBox::Ok); }, "OK"},
        GermanRow{"input_cancel", Shown::Input, [](QWidget* w) { return button(w, QDialogButtonBox::Cancel); },
                  "Abbrechen"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
