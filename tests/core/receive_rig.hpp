#pragma once
// A window on the fake platform whose serial port records every read into the
// same trace as the dispatches: 'D' a dispatch, 'R' a read that brought bytes,
// 'r' one that brought none.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/form1.hpp"
#include "fake/fake_platform.hpp"
#include "temp_files.hpp"

namespace ortlux::testing {

class RecordingSerial : public fake::FakeSerial {
 public:
  SerialRead input() override {
    SerialRead r = FakeSerial::input();
    if (reads == lost_at_read) r.lost = true;
    if (trace) *trace += r.data.empty() ? 'r' : 'R';
    return r;
  }
  std::string* trace = nullptr;
  int lost_at_read = -1;  // this read (counted from 1) reports the receiver gone, with its data
};

struct Rig {
  fake::FakePlatform p;
  RecordingSerial serial;
  std::string trace;
  std::unique_ptr<Form1> form;

  Rig() {
    p.serial_override = &serial;
    serial.trace = &trace;
    p.on_dispatch = [this](int) { trace += 'D'; };
    form = std::make_unique<Form1>(p);
  }
  Form1& f() { return *form; }
  fake::FakeButton& button(const char* name) { return *p.buttons.at(name); }
  // Presses "Stop" at the n-th empty read.
  void stop_at_empty_read(int n) {
    serial.on_drained = [this, n, k = 0]() mutable {
      if (++k == n) f().Command4_Click();
    };
  }
};

// A sentence of the given type, padded with fields to about the usual length.
inline std::string Sentence(const std::string& type, int fields = 12) {
  std::string s = "$" + type;
  for (int i = 0; i < fields; ++i) s += "," + std::to_string(100 + i);
  return s + "*00\r\n";
}

}  // namespace ortlux::testing
