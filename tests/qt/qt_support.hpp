#pragma once
// Driving modal dialogs from a test: the code under test blocks in the dialog's own
// event loop, so each dialog is handled from a timer once it is the active modal widget.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace ortlux::test {

// Handles the next modal dialogs in turn, one step each. Whatever a step does, and
// also when a check in it fails and returns early, the dialog is closed afterwards,
// so a failing test cannot hang. A modal dialog beyond the steps is closed as a failure.
class ModalScript {
 public:
  using Step = std::function<void(QWidget*)>;

  explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) { arm(); }
  ~ModalScript() {
    done_ = true;
    if (next_ < steps_.size())
      ADD_FAILURE() << "only " << next_ << " of " << steps_.size() << " expected modal dialogs came up";
  }
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  size_t handled() const { return next_; }

 private:
  // A fresh single-shot each time: a step may itself open a nested modal loop, and a
  // timer does not fire again while its own handler runs.
  void arm() {
    QTimer::singleShot(10, &context_, [this] { poll(); });
  }

  void poll() {
    if (done_) return;
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w == current_) {
      arm();
      return;
    }
    current_ = w;
    arm();
    QPointer<QWidget> guard(w);
    if (next_ < steps_.size()) {
      steps_[next_++](w);
    } else {
      ADD_FAILURE() << "unexpected modal dialog: " << w->windowTitle().toStdString();
    }
    if (guard && guard->isVisible()) {
      if (auto* d = qobject_cast<QDialog*>(guard.data()))
        d->reject();
      else
        guard->close();
    }
  }

  std::vector<Step> steps_;
  size_t next_ = 0;
  bool done_ = false;
  QPointer<QWidget> current_;
  QObject context_;
};

// Types a name into the file dialog's name field (the dialog's model loads in the
// background, so selecting a file in its view is not reliable) and accepts it.
inline void Type_File_Name(QFileDialog* dialog, const QString& name) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr) << "the file dialog has no name field";
  edit->clear();
  edit->setText(name);
  static_cast<QDialog*>(dialog)->accept();
}

// Runs events until cond holds or the time is up; gives cond's last value.
inline bool Wait_Until(const std::function<bool()>& cond, int timeout_ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace ortlux::test
