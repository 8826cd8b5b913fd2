// Generating plausible Ohio manufacturers: real SIC codes, ZIP codes with
// their cities and counties, area codes by ZIP region, executives' names.
#include "tools/sample.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/text.h"
#include "tools/csv.h"
#include "tools/fact_tables.h"

namespace seeker::tools {
namespace {

// SplitMix64: small, fast and the same everywhere.
class Random {
 public:
  // Multiplying by an odd constant loses nothing modulo 2^64, so different seeds start from
  // different states; the offset keeps seed 0 from starting at state 0.
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
  // Steps the state by an odd constant, which visits all 2^64 states before one repeats, then
  // mixes a copy by shifts and multiplications. The unsigned arithmetic wraps by definition.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. n must be positive, as 0 would divide by zero.
  long Below(long n) { return static_cast<long>(Next() % static_cast<uint64_t>(n)); }
  // Both ends are included: Between(1, 9) is 1 + Below(9), so 1 to 9.
  long Between(long lo, long hi) { return lo + Below(hi - lo + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  // Costs one draw and returns a reference into v, which must not be empty and must outlive the
  // result.
  template <class T>
  const T& Pick(const std::vector<T>& v) { return v[static_cast<size_t>(Below(static_cast<long>(v.size())))]; }

 private:
  uint64_t state_;
};

// Telephone area code of an Ohio ZIP code by its region.
std::string AreaCode(const std::string& zip) {
  // Takes the first three digits, so 44114 gives 441 and area code 216. The ranges below do not
  // overlap.
  int p = std::stoi(zip.substr(0, 3));
  if (p == 441) return "216";
  if (p == 440) return "440";
  if (p >= 442 && p <= 447) return "330";
  if ((p >= 434 && p <= 436) || p == 448 || p == 449 || p == 458) return "419";
  if (p >= 430 && p <= 432) return "614";
  if (p >= 450 && p <= 452) return "513";
  if (p >= 453 && p <= 455) return "937";
  return "740";  // 433, 437 to 439, 456, 457: the southeast
}

// Words for company names and products by SIC major group.
struct GroupWords {
  std::vector<std::string> names;
  std::vector<std::string> products;
};

// Indexed by major group minus 20, so the order of the rows matters: group 34 reads row 14, the
// one starting with METAL PRODUCTS.
const std::array<GroupWords, 20>& Words() {
  static const std::array<GroupWords, 20> w{{
      {{"FOODS", "PROVISIONS", "BAKERY", "DAIRY", "PACKING"}, {"SNACK FOODS", "BAKED GOODS", "CHEESE", "SAUSAGE", "CANDY", "SOFT DRINKS", "FROZEN FOODS"}},
      {{"TOBACCO", "CIGAR"}, {"CIGARS", "CHEWING TOBACCO", "PIPE TOBACCO"}},
      {{"TEXTILE", "MILLS", "FABRICS", "KNITTING"}, {"WOVEN FABRICS", "YARN", "NARROW FABRICS", "FELT", "CARPET"}},
      {{"APPAREL", "GARMENT", "UNIFORM", "SPORTSWEAR"}, {"WORK CLOTHING", "UNIFORMS", "CANVAS PRODUCTS", "EMBROIDERY"}},
      {{"LUMBER", "WOODWORKING", "MILLWORK", "PALLET"}, {"PALLETS", "HARDWOOD LUMBER", "CABINETS", "TRUSSES", "MILLWORK"}},
      {{"FURNITURE", "FIXTURE", "SEATING"}, {"OFFICE FURNITURE", "STORE FIXTURES", "UPHOLSTERED FURNITURE", "SHELVING"}},
      {{"PAPER", "BOX", "CONTAINER", "PACKAGING"}, {"CORRUGATED BOXES", "FOLDING CARTONS", "PAPER BAGS", "LABELS", "TISSUE"}},
      {{"PRINTING", "PRESS", "GRAPHICS", "LITHO"}, {"COMMERCIAL PRINTING", "BUSINESS FORMS", "NEWSPAPERS", "BOOKBINDING", "LABELS"}},
      {{"CHEMICAL", "COATINGS", "LABORATORIES", "POLYMERS"}, {"PAINTS", "ADHESIVES", "RESINS", "CLEANING COMPOUNDS", "PIGMENTS", "INKS"}},
      {{"REFINING", "PETROLEUM", "ASPHALT"}, {"LUBRICATING OILS", "ASPHALT PAVING", "GREASES"}},
      {{"RUBBER", "PLASTICS", "MOLDING", "POLYMER"}, {"INJECTION MOLDED PARTS", "RUBBER HOSE", "TIRES", "PLASTIC FILM", "GASKETS", "FOAM"}},
      {{"LEATHER", "SHOE", "TANNING"}, {"WORK SHOES", "LEATHER GOODS", "BELTS"}},
      {{"STONE", "GLASS", "CONCRETE", "CLAY", "BRICK"}, {"READY MIX CONCRETE", "BRICK", "GLASS CONTAINERS", "REFRACTORIES", "CONCRETE BLOCK"}},
      {{"STEEL", "FOUNDRY", "CASTINGS", "METALS", "WIRE"}, {"GRAY IRON CASTINGS", "STEEL BARS", "ALUMINUM EXTRUSIONS", "WIRE", "FORGINGS", "STEEL TUBING"}},
      {{"METAL PRODUCTS", "STAMPING", "FABRICATING", "FASTENER", "TOOL"}, {"METAL STAMPINGS", "FASTENERS", "SHEET METAL WORK", "VALVES", "SPRINGS", "HAND TOOLS"}},
      {{"MACHINE", "MACHINERY", "ENGINEERING", "TOOL AND DIE", "PRECISION"}, {"MACHINE TOOLS", "DIES", "PUMPS", "CONVEYORS", "GEARS", "BEARINGS", "HYDRAULIC CYLINDERS"}},
      {{"ELECTRIC", "ELECTRONICS", "CONTROLS", "LIGHTING"}, {"ELECTRIC MOTORS", "CIRCUIT BOARDS", "LIGHTING FIXTURES", "TRANSFORMERS", "SWITCHGEAR"}},
      {{"AUTOMOTIVE", "TRUCK", "TRAILER", "AEROSPACE"}, {"AUTO PARTS", "TRUCK BODIES", "TRAILERS", "AIRCRAFT PARTS", "BRAKES"}},
      {{"INSTRUMENT", "SCIENTIFIC", "OPTICAL", "MEDICAL"}, {"GAUGES", "MEASURING INSTRUMENTS", "SURGICAL SUPPLIES", "SCALES", "DENTAL EQUIPMENT"}},
      {{"MANUFACTURING", "PRODUCTS", "SPECIALTIES", "NOVELTY"}, {"SIGNS", "BRUSHES", "SPORTING GOODS", "TOYS", "JEWELRY", "CASKETS"}},
  }};
  return w;
}

// INC and CO stand twice, which gives each of them 2 chances in 8.
const std::vector<std::string> kSuffixes{"INC", "CO", "CORP", "COMPANY", "INDUSTRIES", "LTD", "INC", "CO"};
const std::vector<std::string> kAdjectives{"AMERICAN", "BUCKEYE", "OHIO", "NATIONAL", "GENERAL", "PRECISION", "UNITED",
                                           "ALLIED", "STANDARD", "MIDWEST", "NORTHERN", "GREAT LAKES", "WESTERN RESERVE", "CENTRAL", "TRI-STATE"};
const std::vector<std::string> kStreets{"MAIN", "MARKET", "HIGH", "BROAD", "WATER", "RAILROAD", "INDUSTRIAL", "COMMERCE", "FRONT",
                                        "MILL", "PARK", "CHURCH", "WALNUT", "OAK", "MAPLE", "CENTER", "LAKE", "RIVER", "STATE", "PROGRESS"};
const std::vector<std::string> kStreetTypes{"ST", "AVE", "RD", "DR", "BLVD", "PKWY", "PIKE", "WAY"};
// Each lettered direction carries its own blank, so the street name can follow directly.
const std::vector<std::string> kDirections{"", "", "", "N ", "S ", "E ", "W "};

// The six executive places: candidate titles of each.
const std::array<std::vector<std::string>, 6> kTitles{{
    {"PRESIDENT", "OWNER", "CHIEF EXECUTIVE OFFICER", "PRESIDENT AND CEO"},
    {"PLANT MANAGER", "PLANT SUPERINTENDENT", "VP MANUFACTURING", "OPERATIONS MANAGER"},
    {"PURCHASING MANAGER", "PURCHASING AGENT", "BUYER", "MATERIALS MANAGER"},
    {"CHIEF ENGINEER", "ENGINEERING MANAGER", "VP ENGINEERING", "QUALITY ENGINEER"},
    {"SALES MANAGER", "VP MARKETING", "VP SALES", "MARKETING MANAGER"},
    {"CONTROLLER", "TREASURER", "CHIEF FINANCIAL OFFICER", "VP FINANCE"},
}};

// Builds first name, an initial in a quarter of the cases, and last name. The initial is drawn
// only when used, so the number of draws varies from person to person.
std::string Person(Random& rng) {
  const auto& f = Facts();
  std::string name = UpperCased(rng.Pick(f.firstNames));
  if (rng.Chance(25)) {
    name += ' ';
    name += static_cast<char>('A' + rng.Below(26));
  }
  return name + " " + UpperCased(rng.Pick(f.lastNames));
}

}  // namespace

// One generator feeds all choices in sequence, so adding, removing or moving a draw changes what
// follows for the same seed. The places are drawn and sorted before the first row is made, which
// puts the rows in ZIP order. A count of 0 gives the header alone.
std::string GenerateSampleCsv(long count, uint64_t seed) {
  Random rng(seed);
  const auto& facts = Facts();
  std::vector<const Place*> places;
  // Holds pointers into the shared tables, which last for the whole run. A place may be drawn more
  // than once, so several companies can share a ZIP code.
  for (long i = 0; i < count; ++i) places.push_back(&rng.Pick(facts.places));
  std::stable_sort(places.begin(), places.end(), [](const Place* a, const Place* b) { return a->zip < b->zip; });
  std::string out =
      "COMPANY,DIVISION,STREET,ADDRESS2,CITY,ZIP,COUNTY,PHONE,FAX,PRODUCTS,SALES,EMPLOYEES,EMPLOYEES_ESTIMATED,"
      "IMPORT_EXPORT,YEAR,LOCATION_TYPE,CEO,PLANT_MANAGER,PURCHASING_MANAGER,ENGINEERING_MANAGER,SALES_MANAGER,CFO,SIC_CODES\r\n";
  for (long i = 0; i < count; ++i) {
    const Place& place = *places[static_cast<size_t>(i)];
    const SicCode& primary = rng.Pick(facts.sic);
    int group = std::stoi(primary.group);
    // Load has kept groups 20 to 39 only, so the index stays within 0 to 19.
    const GroupWords& words = Words()[static_cast<size_t>(group - 20)];
    // Size: most manufacturers are small.
    long roll = rng.Below(100), employees;
    // The bands of the roll give 55, 27, 13 and 5 percent. The employee count then steers
    // division, sales, location type and executives.
    if (roll < 55) employees = rng.Between(1, 49);
    else if (roll < 82) employees = rng.Between(50, 249);
    else if (roll < 95) employees = rng.Between(250, 999);
    else employees = rng.Between(1000, 9000);
    // One slot for each header column in the same order, from COMPANY at 0 to SIC_CODES at 22. A
    // slot not filled below stays an empty field.
    std::vector<std::string> row(23);
    std::string noun = rng.Pick(words.names);
    std::string suffix = rng.Pick(kSuffixes);
    std::string last = UpperCased(rng.Pick(facts.lastNames));
    // Five name shapes of equal chance. Noun, suffix and last name are drawn beforehand, even for
    // shapes that leave one of them out.
    switch (rng.Below(5)) {
      case 0: row[0] = last + " " + noun + " " + suffix; break;
      case 1: row[0] = rng.Pick(kAdjectives) + " " + noun + " " + suffix; break;
      case 2: row[0] = last + " & " + UpperCased(rng.Pick(facts.lastNames)) + " " + suffix; break;
      case 3: row[0] = place.city + " " + noun + " " + suffix; break;
      default: row[0] = last + " " + suffix; break;
    }
    // A name over 40 characters falls back to the last name and suffix already drawn.
    if (row[0].size() > 40) row[0] = last + " " + suffix;
    if (employees >= 50 && rng.Chance(15))
      row[1] = rng.Chance(50) ? "DIV OF " + UpperCased(rng.Pick(facts.lastNames)) + " INDUSTRIES" : rng.Pick(words.names) + " DIV";
    // The house number is 37 * 100 + 5 = 3705 or 37 * 10 + 5 = 375, for example, and lies between
    // 10 and 9909.
    row[2] = std::to_string(rng.Between(1, 99) * (rng.Chance(50) ? 100 : 10) + rng.Between(0, 9)) + " " + rng.Pick(kDirections) +
             (rng.Chance(20) ? std::to_string(rng.Between(2, 99)) + "TH" : rng.Pick(kStreets)) + " " + rng.Pick(kStreetTypes);
    if (rng.Chance(8)) row[3] = rng.Chance(50) ? "SUITE " + std::to_string(rng.Between(1, 40) * 10) : "P O BOX " + std::to_string(rng.Between(1, 9999));
    row[4] = place.city;
    row[5] = place.zip;
    row[6] = place.county;
    std::string area = AreaCode(place.zip);
    std::string exchange = std::to_string(rng.Between(221, 989));
    // Stops at 9989 so that the fax number, up to 9 higher, stays at four digits: 9989 + 9 = 9998.
    long line = rng.Between(1000, 9989);
    row[7] = "(" + area + ") " + exchange + "-" + std::to_string(line);
    if (rng.Chance(45)) row[8] = "(" + area + ") " + exchange + "-" + std::to_string(line + rng.Between(1, 9));
    row[9] = rng.Pick(words.products);
    if (rng.Chance(40)) {
      std::string more = rng.Pick(words.products);
      // A second draw of the same product is dropped, not drawn again.
      if (more != row[9]) row[9] += ", " + more;
    }
    // Sales follow size: 50 employees give a figure from 3000 to 12000.
    row[10] = std::to_string(employees * rng.Between(60, 240));
    row[11] = std::to_string(employees);
    row[12] = rng.Chance(30) ? "Y" : "N";
    long ie = rng.Below(100);
    // 70 percent have no foreign trade, 15 export, 5 import and 10 do both.
    row[13] = ie < 70 ? "" : ie < 85 ? "EXPORT" : ie < 90 ? "IMPORT" : "BOTH";
    row[14] = std::to_string(rng.Chance(70) ? rng.Between(1945, 1994) : rng.Between(1850, 1944));
    long lt = rng.Below(100);
    // Companies under 20 employees have one location; the others split 65, 20 and 15 percent.
    row[15] = employees < 20 || lt < 65 ? "SINGLE LOCATION" : lt < 85 ? "HEADQUARTERS" : "BRANCH";
    int executives = employees < 20 ? 1 : employees < 100 ? 2 : employees < 500 ? 3 : 5;
    for (int e = 0; e < 6; ++e) {
      // The first place is filled for each company. The other five each have a chance of
      // (executives - 1) in 5, so the average number of people equals `executives`: for 3 it is 1
      // + 5 * 2/5 = 3.
      bool present = e == 0 || rng.Below(5) < executives - 1;
      if (present) row[static_cast<size_t>(16 + e)] = Person(rng) + ", " + rng.Pick(kTitles[static_cast<size_t>(e)]);
    }
    std::string codes = primary.code;
    int extra = rng.Chance(35) ? static_cast<int>(rng.Between(1, 3)) : 0;
    for (int k = 0; k < extra; ++k) {
      const SicCode& other = rng.Pick(facts.sic);
      // The blanks between the four-digit codes keep a match from spanning two of them. A repeated
      // code is skipped, so a row may get fewer extras than drawn.
      if (codes.find(other.code) == std::string::npos) codes += " " + other.code;
    }
    row[22] = codes;
    for (size_t c = 0; c < row.size(); ++c) {
      if (c) out += ',';
      // Products and executives can hold commas of their own, so each value goes through CsvField
      // before it joins the line.
      out += CsvField(row[c]);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace seeker::tools
