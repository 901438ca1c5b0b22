#pragma once
// Handlers are entered from Qt's event delivery, where no exception may pass.

#include "platform/basic.hpp"

namespace ortlux {

// A handler step that fails is skipped, as an unhandled failure would end only that
// handler. Anything else is a bug and is left to terminate the program loudly.
template <class Handler>
void Call_Handler(Handler&& handler) {
  try {
    handler();
  } catch (const StepFailed&) {
  }
}

}  // namespace ortlux
