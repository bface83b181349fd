// The error kinds the engine raises. Every error carries its user-facing text;
// callers that must tell kinds apart catch the derived type, everyone else
// catches Error (or std::exception) and shows what().
#pragma once

#include <stdexcept>
#include <string>

namespace orvane::core {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Floating-point division by zero, checked before dividing.
class ZeroDivideError : public Error {
 public:
  using Error::Error;
};

// Invalid floating-point operation such as 0 / 0.
class InvalidOpError : public Error {
 public:
  using Error::Error;
};

// Text that should have been a number was not.
class ConvertError : public Error {
 public:
  using Error::Error;
};

// An index outside a list.
class ListIndexError : public Error {
 public:
  using Error::Error;
};

// A file that could not be opened, read or written.
class FileError : public Error {
 public:
  using Error::Error;
};

// A picture that cannot be read, converted or written in the asked format.
class GraphicError : public Error {
 public:
  using Error::Error;
};

// A bitmap in a pixel format the operation does not handle.
class PixelFormatError : public Error {
 public:
  using Error::Error;
};

// Memory for a bitmap or buffer could not be had, or a size is beyond what
// we allow ourselves to allocate.
class OutOfMemoryError : public Error {
 public:
  using Error::Error;
};

}  // namespace orvane::core
