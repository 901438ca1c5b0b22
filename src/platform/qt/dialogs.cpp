#include "platform/qt/dialogs.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <sys/stat.h>

#include "platform/qt/convert.hpp"
#include "platform/qt/file_names.hpp"
#include "platform/qt/qt_platform_impl.hpp"

namespace ortlux {

namespace {

// Puts both cases of a letter into a glob set: "*.jpg" becomes "*.[jJ][pP][gG]". "*.*" is treated
// apart because as a glob it would ask for a dot and miss a name like README.
QString any_case(const QString& pattern) {
  if (pattern == QLatin1String("*.*")) return QStringLiteral("*");
  QString out;
  for (QChar c : pattern) {
    if (c.isLetter() && c.toLower() != c.toUpper())
      out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
    else
      out += c;
  }
  return out;
}

enum class FileMode { Open, Save };

// Qt's own check that a chosen file exists goes through its text form of the name,
// which a name that is not UTF-8 does not survive; such a file is looked for by its bytes.
class ByteNamesDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  void accept() override {
    const QStringList files = selectedFiles();
    if (acceptMode() == AcceptOpen && files.size() == 1 && !QFileInfo::exists(files.front())) {
      struct stat st {};
      const std::string bytes = Path_Bytes(files.front());
      if (stat(bytes.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        QDialog::accept();
        return;
      }
    }
    QFileDialog::accept();
  }
};

void show_file_dialog(QWidget* parent, CommonDialog& d, FileMode mode) {
  ByteNamesDialog dlg(parent);
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setOption(QFileDialog::HideNameFilterDetails);
  if (mode == FileMode::Open) {
    dlg.setWindowTitle(QStringLiteral("Öffnen"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
  } else {
    dlg.setWindowTitle(QStringLiteral("Speichern unter"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The chosen file is meant to be replaced (the log); it is emptied only at the next "Start".
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
  }
  const QStringList filters = Qt_Name_Filters(d.Filter);
  if (!filters.isEmpty()) dlg.setNameFilters(filters);
  // It opens in the current directory (not Qt's last visited one), where a relative
  // name typed into it is also taken from.
  dlg.setDirectory(QDir::current());
  if (!d.FileName.empty()) dlg.selectFile(Shown_Path(d.FileName));
  dlg.setWindowModality(Qt::ApplicationModal);
  d.FileName.clear();
  if (dlg.exec() == QDialog::Accepted) {
    const QStringList files = dlg.selectedFiles();
    if (!files.isEmpty()) d.FileName = Path_Bytes(files.front());
  }
}

}  // namespace

QStringList Qt_Name_Filters(const std::string& filter) {
  const QStringList parts = To_QString(filter).split(QLatin1Char('|'));
  QStringList out;
  // Takes two parts at a time, so a last description without patterns is dropped.
  // "Karten|*.gif;*.bmp" gives the one filter "Karten (*.[gG][iI][fF] *.[bB][mM][pP])".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
      patterns << any_case(p.trimmed());
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    out << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return out;
}

void QtPlatform::MsgBox(const std::string& text, MsgStyle style, const std::string& title) {
  QMessageBox box(style == MsgStyle::Critical ? QMessageBox::Critical : QMessageBox::Information, To_QString(title),
                  To_QString(text), QMessageBox::Ok, d_->dialog_parent());
  // Qt would otherwise guess whether the text is markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

std::string QtPlatform::InputBox(const std::string& prompt, const std::string& title, const std::string& def) {
  QInputDialog dlg(d_->dialog_parent());
  dlg.setInputMode(QInputDialog::TextInput);
  dlg.setWindowTitle(To_QString(title));
  dlg.setLabelText(To_QString(prompt));
  dlg.setTextValue(To_QString(def));
  dlg.setWindowModality(Qt::ApplicationModal);
  // Cancelling looks the same to the caller as confirming an empty field.
  if (dlg.exec() != QDialog::Accepted) return {};
  return To_Std(dlg.textValue());
}

void QtPlatform::ShowOpen(CommonDialog& dialog) { show_file_dialog(d_->dialog_parent(), dialog, FileMode::Open); }
void QtPlatform::ShowSave(CommonDialog& dialog) { show_file_dialog(d_->dialog_parent(), dialog, FileMode::Save); }

}  // namespace ortlux
