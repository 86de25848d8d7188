#pragma once
// Programmer-contract checks. Bad data never reaches these: data errors are
// logged and answered with a safe value. A failed check means a bug in the
// calling code, so it stops the process through one handler.

namespace eng {
[[noreturn]] void contractFailed(const char* expr, const char* file, int line, const char* msg);
}

#define ENG_ASSERT(cond, msg) \
  do { \
    if (!(cond)) ::eng::contractFailed(#cond, __FILE__, __LINE__, msg); \
  } while (0)
