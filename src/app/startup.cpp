#include "app/form1.hpp"

namespace ortlux {

void Form1::Form_Load() {}
void Form1::Command2_Click() {}
void Form1::Form_Unload() { P.End(); }

}  // namespace ortlux
