// The synthetic sample directory: Ohio manufacturers generated from the
// bundled fact tables, the same rows for the same seed on every machine.
#pragma once

#include <cstdint>
#include <string>

namespace seeker::tools {

// A CSV (UTF-8, header row) of `count` companies in the columns of the
// bundled schema, in ZIP-code order.
std::string GenerateSampleCsv(long count, uint64_t seed);

}  // namespace seeker::tools
