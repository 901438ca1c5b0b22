#pragma once
// Small text files written whole.

#include <string>

namespace ortlux {

// Replaces the file at path by one holding content. The new file is written beside
// it and renamed over the old one, so a write that fails halfway (disk full, medium
// pulled) leaves the old file whole. Fails (StepFailed) when the file cannot be made.
void Write_File_Replacing(const std::string& path, const std::string& content);

}  // namespace ortlux
