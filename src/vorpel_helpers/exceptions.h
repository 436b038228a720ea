#pragma once
// The three exception types of the configuration library. They are siblings: catching one
// never catches another. The text form of each is exactly its message.
#include <stdexcept>

namespace vorpel_helpers::exceptions {

class ConfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class UpdateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class VersionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vorpel_helpers::exceptions
