#include "app/form1.hpp"

namespace ortlux {

void Form1::Picture1_DblClick() {}
void Form1::Command6_Click() {}

}  // namespace ortlux
