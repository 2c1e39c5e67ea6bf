#pragma once

#include <exception>

// A broken property ends the run the way libFuzzer expects of a finding: one
// line on standard error and an abort, so the input is saved as a crash.
void require(bool condition, const char* property);

// An expected exception must carry exactly this message.
void require_message(const std::exception& error, const char* message);
