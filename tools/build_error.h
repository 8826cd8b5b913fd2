// The one kind of failure the database builder reports: a message for the
// user that names what is wrong and where (CSV line and column, schema item).
#pragma once

#include <stdexcept>
#include <string>

namespace seeker::tools {

struct BuildError : std::runtime_error {
  explicit BuildError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace seeker::tools
