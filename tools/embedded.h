// The bundled schema and fact tables, compiled into the builder so that it
// needs no files beside itself.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace seeker::tools {

struct EmbeddedFile {
  std::string_view name;  // file name without folder, as in tools/schema or tools/data
  std::string_view bytes;
};

std::span<const EmbeddedFile> EmbeddedFiles();

// The bytes of a bundled file by name, if there is one.
inline std::optional<std::string_view> FindEmbeddedFile(std::string_view name) {
  for (const auto& f : EmbeddedFiles())
    if (f.name == name) return f.bytes;
  return std::nullopt;
}

}  // namespace seeker::tools
