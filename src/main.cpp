// The program: the Qt platform, Form1 and the event loop.
#include <QApplication>
#include <filesystem>

#include "app/form1.hpp"
#include "platform/qt/handler_call.hpp"
#include "platform/qt/qt_platform.hpp"
#include "platform/qt/translation.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Without the translation installed the dialogs still work, in Qt's English.
  ortlux::Install_German_Qt_Texts(app);
  // "COM<n>" links are looked for in the directory the program was started in.
  // As bytes, like every path of the program.
  std::error_code ec;
  ortlux::QtPlatform platform(std::filesystem::current_path(ec).native() + "/");
  ortlux::Form1 form(platform);
  // The short guide comes up here, before the window.
  ortlux::Call_Handler([&] { form.Form_Load(); });
  platform.show();
  return app.exec();
}
