#include "gps/status.hpp"

#include "app/form1.hpp"

namespace ortlux {

void Show_Status(Form1& f, RunValues&) { f.P.DoEvents(); }

}  // namespace ortlux
