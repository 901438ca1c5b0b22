/*
 * Stands in for a form's handlers and counts each call under the handler's name, so a test can
 * check what the window raised and how often. All overrides go through one function, which counts
 * first and then runs the test's own action for that name, if one is set.
 */
#pragma once
// Handlers that only count how often the window raised them.

#include <functional>
#include <map>
#include <string>

#include "platform/ui.hpp"

namespace ortlux::test {

class RecordingEvents : public FormEvents {
 public:
  std::map<std::string, int> raised;
  // Runs inside the named handler, after it was counted.
  std::map<std::string, std::function<void()>> inside;

  void Form_Load() override { hit("Form_Load"); }
  void Form_Unload() override { hit("Form_Unload"); }
  void Command1_Click() override { hit("Command1_Click"); }
  void Command2_Click() override { hit("Command2_Click"); }
  void Command3_Click() override { hit("Command3_Click"); }
  void Command4_Click() override { hit("Command4_Click"); }
  void Command5_Click() override { hit("Command5_Click"); }
  void Command6_Click() override { hit("Command6_Click"); }
  // The arguments are dropped; a test sees just that the event came.
  void Picture1_MouseDown(int16_t, int16_t, float, float) override { hit("Picture1_MouseDown"); }
  void Picture1_MouseMove(int16_t, int16_t, float, float) override { hit("Picture1_MouseMove"); }
  void Picture1_MouseUp(int16_t, int16_t, float, float) override { hit("Picture1_MouseUp"); }
  void Picture1_KeyDown(int16_t, int16_t) override { hit("Picture1_KeyDown"); }
  void Picture1_KeyUp(int16_t, int16_t) override { hit("Picture1_KeyUp"); }
  void Picture1_DblClick() override { hit("Picture1_DblClick"); }

 private:
  // A name never raised has no entry in the counts. The action is looked up with find, which adds
  // no entry, and an empty function is passed over because calling it would throw.
  void hit(const std::string& name) {
    ++raised[name];
    if (auto it = inside.find(name); it != inside.end() && it->second) it->second();
  }
};

}  // namespace ortlux::test
