#pragma once
// The one error a record reader throws when the data cannot make a record:
// a value of the wrong kind under a key that must hold a given kind, a
// required key that is missing, an unknown enumeration code. Callers that
// read many rows catch it per row; nothing lets it reach the event loop.

#include <stdexcept>

namespace tixo {

struct RecordError : std::runtime_error {
  using runtime_error::runtime_error;
};

}  // namespace tixo
