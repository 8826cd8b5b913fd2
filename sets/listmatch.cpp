// The columns, the keys, the index and the run of a list match.
#include "sets/listmatch.h"

#include <algorithm>
#include <array>

#include "platform/text.h"

namespace seeker {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Upper case ASCII only, so callers run UpperChar on the character first; a lower-case letter
// would be dropped as if it were punctuation.
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
// Kept in a normalised name: letters, digits and the code page's characters
// past ASCII (its accented letters).
bool IsKept(char c) { return IsLetter(c) || IsDigit(c) || static_cast<unsigned char>(c) >= 0x80; }

// Compared as whole words after punctuation is gone, so "Inc." and "L.L.C." are found as INC and
// LLC.
const std::array<std::string_view, 9> kEndWords = {"INC",  "INCORPORATED", "CO",  "COMPANY", "CORP",
                                                   "CORPORATION", "LLC", "LTD", "LIMITED"};

// The separator cannot occur in a normalised name, since NormalisedName drops control characters,
// so name and ZIP code cannot run into each other.
std::string Key(const std::string& name, const std::string& zip) { return name + '\x01' + zip; }

}  // namespace

const std::vector<std::string>& RoleHeadings(ListRole role) {
  // Entries must be spelled as HeadingKey gives them: "Postal Code" is compared as POSTALCODE, and
  // an entry with a blank or lower case would match nothing. The lists are static because callers
  // get a reference.
  static const std::vector<std::string> names = {"COMPANY",  "COMPANYNAME",  "NAME",         "ACCOUNT",
                                                 "ACCOUNTNAME", "CUSTOMER", "CUSTOMERNAME", "BUSINESSNAME"};
  static const std::vector<std::string> zips = {"ZIP", "ZIPCODE", "POSTALCODE", "POSTCODE"};
  static const std::vector<std::string> phones = {"PHONE", "PHONENUMBER", "TELEPHONE", "TEL"};
  switch (role) {
    case ListRole::Name: return names;
    case ListRole::Zip: return zips;
    case ListRole::Phone: break;
  }
  return phones;
}

std::string HeadingKey(std::string_view heading) {
  std::string key;
  for (char c : heading) {
    c = UpperChar(c);
    if (IsLetter(c) || IsDigit(c)) key += c;
  }
  return key;
}

FoundColumns FindColumns(const std::vector<std::string>& headings) {
  FoundColumns found;
  auto find = [&headings](ListRole role, int& column, bool& told) {
    const auto& names = RoleHeadings(role);
    int hits = 0;
    for (size_t i = 0; i < headings.size(); ++i) {
      if (std::find(names.begin(), names.end(), HeadingKey(headings[i])) == names.end()) continue;
      // The first hit sets the column, later ones only raise the count. Headings "Name", "Zip",
      // "Company" give the name role two hits, so its column goes back to -1, while ZIP is told as
      // column 1.
      if (hits++ == 0) column = static_cast<int>(i);
    }
    told = hits == 1;
    if (!told) column = -1;
  };
  find(ListRole::Name, found.columns.name, found.nameTold);
  find(ListRole::Zip, found.columns.zip, found.zipTold);
  find(ListRole::Phone, found.columns.phone, found.phoneTold);
  return found;
}

bool CanMatch(const ListColumns& columns) {
  return columns.phone >= 0 || (columns.name >= 0 && columns.zip >= 0);
}

std::string NormalisedName(std::string_view name, bool directoryName) {
  // Without a " - ", find gives npos and substr keeps the whole name. MatchRows passes false, so
  // names from the user's list are not cut.
  if (directoryName) name = name.substr(0, name.find(" - "));
  std::string spaced;
  spaced.reserve(name.size() + 8);
  for (char c : name) {
    c = UpperChar(c);
    // The added blanks make "A&B" and "A & B" both "A AND B". Dropped characters leave no blank:
    // "O'Neil" becomes ONEIL.
    if (c == '&') spaced += " AND ";
    else if (c == ' ' || c == '\t') spaced += ' ';
    else if (IsKept(c)) spaced += c;
  }
  // The words, blanks collapsed.
  std::vector<std::string_view> words;
  // The words are views into `spaced`, which must stay unchanged until `out` is built.
  std::string_view rest(spaced);
  while (!rest.empty()) {
    const size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const size_t end = rest.find(' ');
    words.push_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  }
  // "The Smith & Sons Co., Inc." loses THE, then INC, then CO, and gives "SMITH AND SONS". The
  // trimming stops at `first`, so "The Company" ends up empty, and an empty name is neither
  // indexed nor looked up.
  size_t first = !words.empty() && words.front() == "THE" ? 1 : 0;
  size_t last = words.size();
  while (last > first && std::find(kEndWords.begin(), kEndWords.end(), words[last - 1]) != kEndWords.end()) --last;
  std::string out;
  for (size_t i = first; i < last; ++i) {
    if (!out.empty()) out += ' ';
    out += words[i];
  }
  return out;
}

// Digits are counted apart from the value, so leading zeros still count towards ten. Eleven digits
// do not fit in 32 bits, hence the 64-bit key.
uint64_t PhoneKey(std::string_view text) {
  uint64_t key = 0;
  int digits = 0;
  char firstDigit = 0;
  for (char c : text) {
    if (!IsDigit(c)) continue;
    if (digits == 0) firstDigit = c;
    // A number followed by an extension usually ends here: ten digits and "x123" make thirteen, so
    // the key is 0 and the row falls back to name and ZIP code.
    if (++digits > 11) return 0;
    key = key * 10 + static_cast<uint64_t>(c - '0');
  }
  // Subtracting removes the leading 1: 15550100123 becomes 5550100123.
  if (digits == 11 && firstDigit == '1') return key - 10000000000ULL;
  return digits == 10 ? key : 0;
}

// "12345-6789" gives "12345"; "1234" gives an empty key, which keeps the record or row out of the
// name lookup.
std::string ZipKey(std::string_view text) {
  std::string zip;
  for (char c : text) {
    if (!IsDigit(c)) continue;
    zip += c;
    if (zip.size() == 5) return zip;
  }
  return {};
}

// The two keys are independent: a record may be indexed under both, one or neither. Records
// sharing a key stay in the order they were added.
void CompanyIndex::Add(uint16_t record, std::string_view name, std::string_view zip, std::string_view phone) {
  if (const uint64_t p = PhoneKey(phone); p != 0) phones_[p].push_back(record);
  const std::string n = NormalisedName(name, true);
  const std::string z = ZipKey(zip);
  if (!n.empty() && !z.empty()) names_[Key(n, z)].push_back(record);
}

// The pointer leads into the index itself, so the index must outlive it. A list found is not
// empty, because an entry is created only together with its first record.
const std::vector<uint16_t>* CompanyIndex::ByPhone(uint64_t key) const {
  auto it = phones_.find(key);
  return it == phones_.end() ? nullptr : &it->second;
}

const std::vector<uint16_t>* CompanyIndex::ByName(const std::string& name, const std::string& zip) const {
  if (name.empty() || zip.empty()) return nullptr;
  auto it = names_.find(Key(name, zip));
  return it == names_.end() ? nullptr : &it->second;
}

// The reader must already be past the heading. `taken` needs a flag for every indexed record
// number, as the writes are unchecked; flags are only set, so those from an earlier run remain.
// Each row counts as either matched or not found, so the two add up to `rows`.
MatchCounts MatchRows(CsvRowReader& reader, size_t headingCount, const ListColumns& columns,
                      const CompanyIndex& index, std::vector<bool>& taken,
                      const std::function<void(const std::string&)>& notFound,
                      const std::function<bool(long rows)>& poll) {
  MatchCounts counts;
  // A column of -1 or past the row's end reads as empty text, which yields no key and therefore no
  // lookup.
  auto cell = [](const std::vector<std::string>& fields, int column) -> std::string_view {
    return column >= 0 && static_cast<size_t>(column) < fields.size() ? std::string_view(fields[static_cast<size_t>(column)])
                                                                      : std::string_view();
  };
  for (;;) {
    const CsvRowReader::Row row = reader.Next();
    if (row == CsvRowReader::Row::End) break;
    ++counts.rows;
    const std::vector<uint16_t>* records = nullptr;
    // A row of another number of fields than the heading cannot be read as
    // its columns.
    const bool readable = row == CsvRowReader::Row::Read && reader.fields().size() == headingCount;
    if (readable) {
      const auto& fields = reader.fields();
      if (const uint64_t p = PhoneKey(cell(fields, columns.phone)); p != 0) records = index.ByPhone(p);
      if (records == nullptr && columns.name >= 0 && columns.zip >= 0) {
        records = index.ByName(NormalisedName(cell(fields, columns.name), false), ZipKey(cell(fields, columns.zip)));
      }
    } else {
      ++counts.unreadable;
    }
    if (records != nullptr) {
      ++counts.matched;
      // One row finding three records adds 1 to `matched` but sets three flags.
      for (uint16_t r : *records) taken[r] = true;
    } else {
      ++counts.notFound;
      notFound(reader.raw());
    }
    // Asked only after the row is fully handled, so on a cancel at row 512 the counts, flags and
    // `notFound` output include that row and are kept. A list under 512 rows is never polled.
    if (counts.rows % kPollRows == 0 && poll(counts.rows)) {
      counts.cancelled = true;
      break;
    }
  }
  return counts;
}

std::string UnmatchedName(std::string_view name) {
  constexpr std::string_view kMark = "-UNMATCHED";
  // Guards the subtraction, which would wrap round for a shorter name. The extension keeps its
  // case: "Clients.csv" gives "Clients-UNMATCHED.csv", while "list.txt" gives
  // "list.txt-UNMATCHED.CSV".
  if (name.size() >= 4) {
    const std::string_view ext = name.substr(name.size() - 4);
    if (UpperCased(std::string(ext)) == ".CSV") {
      return std::string(name.substr(0, name.size() - 4)) + std::string(kMark) + std::string(ext);
    }
  }
  return std::string(name) + std::string(kMark) + ".CSV";
}

}  // namespace seeker
