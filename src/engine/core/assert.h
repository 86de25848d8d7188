#pragma once
// Programmer-contract checks. Bad data never reaches these: data errors are
// logged and answered with a safe value. A failed check means a bug in the
// calling code, so it goes to one handler, which by default prints the place
// and stops the process. A test may install a handler that throws instead,
// to show that a broken contract is caught (`ContractTrap`).

#include <stdexcept>
#include <string>

namespace eng {

struct ContractFailure {
  const char* expr;
  const char* file;
  int line;
  const char* message;
};

// Called for every broken contract. A handler that returns stops the process
// all the same; to go on, it throws.
using ContractHandler = void (*)(const ContractFailure&);
// Installs `h` (null: the default, print and abort) and returns the one before.
ContractHandler setContractHandler(ContractHandler h);

[[noreturn]] void contractFailed(const char* expr, const char* file, int line, const char* msg);

// What `ContractTrap`'s handler throws: the message of the broken contract.
class ContractViolation : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// For tests: while it lives, a broken contract throws `ContractViolation`
// instead of stopping the process.
class ContractTrap {
 public:
  ContractTrap();
  ~ContractTrap();
  ContractTrap(const ContractTrap&) = delete;
  ContractTrap& operator=(const ContractTrap&) = delete;

 private:
  ContractHandler previous_;
};

}  // namespace eng

#define ENG_ASSERT(cond, msg)                                           \
  do {                                                                  \
    if (!(cond)) ::eng::contractFailed(#cond, __FILE__, __LINE__, msg); \
  } while (0)
