// The bundled fact tables: SIC manufacturing codes with their titles, Ohio
// ZIP codes with city and county, and lists of first and last names. They
// serve the value lists of the bundled schema and the sample generator.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/schema.h"

namespace seeker::tools {

struct SicCode {
  std::string code;   // four digits
  std::string title;  // upper case
  std::string group;  // two digits
  std::string groupTitle;
};

struct Place {
  std::string zip, city, county;  // city and county upper case
};

struct FactTables {
  std::vector<SicCode> sic;  // manufacturing (major groups 20 to 39), by code
  std::vector<Place> places; // by ZIP code
  std::vector<std::string> firstNames, lastNames;
};

const FactTables& Facts();

// The value list of a bundled table: "sic-manufacturing" (text "2011 MEAT
// PACKING PLANTS", code "2011"), "sic-major-groups" (text "20 FOOD AND
// KINDRED PRODUCTS", code "20"), "ohio-counties" (code = text).
std::optional<std::vector<ValueDef>> FactTableValues(std::string_view name);

}  // namespace seeker::tools
