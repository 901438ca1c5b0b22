/*
 * Builds the window from the design layout and binds its controls to references that the handlers
 * use directly; destruction closes a log still open.
 */
#include "app/form1.hpp"

#include "app/layout.hpp"

namespace ortlux {

// Controls is declared before the references, so its pointers are filled before they are
// dereferenced here.
Form1::Form1(Platform& platform)
    : P(platform),
      Controls(platform.createForm(Form1_Layout(), *this)),
      Form(*Controls.Form),
      Label2(*Controls.Label2),
      Label3(*Controls.Label3),
      Label4(*Controls.Label4),
      Label5(*Controls.Label5),
      Label6(*Controls.Label6),
      Label7(*Controls.Label7),
      Label8(*Controls.Label8),
      Label12(*Controls.Label12),
      Label13(*Controls.Label13),
      Command1(*Controls.Command1),
      Command2(*Controls.Command2),
      Command3(*Controls.Command3),
      Command4(*Controls.Command4),
      Command5(*Controls.Command5),
      Command6(*Controls.Command6),
      Text1(*Controls.Text1),
      Picture1(*Controls.Picture1),
      Picture2(*Controls.Picture2),
      Comm1(platform.serial()) {}

Form1::~Form1() {
  if (LogFile) std::fclose(LogFile);
}

}  // namespace ortlux
