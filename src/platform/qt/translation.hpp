#pragma once
// Qt's own texts in the dialogs (the file dialogs, the input box, the message boxes).

class QCoreApplication;

namespace ortlux {

// Installs Qt's German translation, whatever the user's locale: every text the user
// sees is German, the buttons and labels of Qt's dialogs included. False when the
// translation is not installed on this system (Debian's qt6-translations-l10n); the
// dialogs then keep Qt's English texts.
bool Install_German_Qt_Texts(QCoreApplication& app);

}  // namespace ortlux
