#pragma once
// The raw log.

#include <string>

namespace ortlux {

class Form1;

// Opens LogPath from its start; false with errno set when it cannot be opened (ENXIO:
// a FIFO that nobody reads).
bool Open_Log(Form1& f);
void Write_Log(Form1& f, const std::string& chunk);
void Close_Log(Form1& f);

}  // namespace ortlux
