// The program: the Qt platform, Form1 and the event loop.
#include <QApplication>
#include <filesystem>

#include "app/form1.hpp"
#include "platform/qt/handler_call.hpp"
#include "platform/qt/qt_platform.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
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
