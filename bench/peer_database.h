// The sqlite3 peer's database of a company table: the companies with their
// derived search columns, a table of every SIC code and one of the executive
// titles, an FTS5 table over the company names and products, and the value
// and range indexes Seeker's database searches by (county, city, SIC major
// group, primary SIC, area code, location type, size class, import/export,
// ZIP code, sales, employees, year, every SIC code, the executive titles).
// The same search capability as a Seeker database, so that opening one and
// opening the other are the same work.
#pragma once

#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/peer.h"
#include "tools/csv.h"

namespace seeker::bench {

inline sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  return stmt;
}

inline void StepAndReset(sqlite3_stmt* stmt) {
  if (sqlite3_step(stmt) != SQLITE_DONE) throw std::runtime_error("sqlite step failed");
  sqlite3_reset(stmt);
}

// Fills the open, empty database `db` in one transaction from the rows of a
// company table with the header `columns`: `next()` gives each row in turn
// and null after the last.
template <class NextRow>
void LoadIndexedPeerRows(sqlite3* db, const std::vector<std::string>& columns, NextRow next) {
  const char* const textColumns[] = {"COMPANY", "DIVISION", "STREET", "ADDRESS2", "CITY", "COUNTY", "PHONE", "FAX",
                                     "PRODUCTS", "EMPLOYEES_ESTIMATED", "IMPORT_EXPORT", "CEO", "PLANT_MANAGER",
                                     "PURCHASING_MANAGER", "ENGINEERING_MANAGER", "SALES_MANAGER", "CFO",
                                     "SIC_CODES", "LOCATION_TYPE"};
  const char* const numberColumns[] = {"ZIP", "SALES", "EMPLOYEES", "YEAR"};
  const char* const executives[] = {"CEO", "PLANT_MANAGER", "PURCHASING_MANAGER", "ENGINEERING_MANAGER",
                                    "SALES_MANAGER", "CFO"};
  auto col = [&](const char* name) {
    for (size_t c = 0; c < columns.size(); ++c)
      if (columns[c] == name) return c;
    throw std::runtime_error(std::string("no column ") + name);
  };
  std::string create = "CREATE TABLE companies(name TEXT, sic_major TEXT, primary_sic TEXT, area_code TEXT";
  std::string insert = "INSERT INTO companies VALUES(?,?,?,?";
  for (const char* c : textColumns) create += std::string(",") + c + " TEXT", insert += ",?";
  for (const char* c : numberColumns) create += std::string(",") + c + " INTEGER", insert += ",?";
  Exec(db, create + ")");
  Exec(db, "CREATE TABLE company_sic(company INTEGER, sic TEXT)");
  Exec(db, "CREATE TABLE company_title(company INTEGER, title TEXT)");
  Exec(db, "BEGIN");
  sqlite3_stmt* row = Prepare(db, insert + ")");
  sqlite3_stmt* sic = Prepare(db, "INSERT INTO company_sic VALUES(?,?)");
  sqlite3_stmt* title = Prepare(db, "INSERT INTO company_title VALUES(?,?)");
  sqlite3_int64 id = 0;
  for (const tools::CsvRow* r = next(); r; r = next()) {
    ++id;
    const auto& f = r->fields;
    std::string name = f[col("COMPANY")] + (f[col("DIVISION")].empty() ? "" : " - " + f[col("DIVISION")]);
    const std::string& codes = f[col("SIC_CODES")];
    std::string primary = codes.substr(0, codes.find(' '));
    sqlite3_bind_text(row, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(row, 2, primary.substr(0, 2).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(row, 3, primary.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(row, 4, f[col("PHONE")].substr(0, 3).c_str(), -1, SQLITE_TRANSIENT);
    int p = 5;
    for (const char* c : textColumns) sqlite3_bind_text(row, p++, f[col(c)].c_str(), -1, SQLITE_STATIC);
    for (const char* c : numberColumns) sqlite3_bind_int64(row, p++, std::atoll(f[col(c)].c_str()));
    StepAndReset(row);
    for (size_t at = 0; at < codes.size();) {
      size_t end = codes.find(' ', at);
      if (end == std::string::npos) end = codes.size();
      if (end > at) {
        sqlite3_bind_int64(sic, 1, id);
        sqlite3_bind_text(sic, 2, codes.c_str() + at, static_cast<int>(end - at), SQLITE_STATIC);
        StepAndReset(sic);
      }
      at = end + 1;
    }
    for (const char* e : executives)
      if (!f[col(e)].empty()) {
        sqlite3_bind_int64(title, 1, id);
        sqlite3_bind_text(title, 2, e, -1, SQLITE_STATIC);
        StepAndReset(title);
      }
  }
  sqlite3_finalize(row);
  sqlite3_finalize(sic);
  sqlite3_finalize(title);
  Exec(db, "CREATE VIRTUAL TABLE words USING fts5(name, PRODUCTS, content='companies')");
  Exec(db, "INSERT INTO words(words) VALUES('rebuild')");
  for (const char* c : {"COUNTY", "CITY", "sic_major", "primary_sic", "area_code", "LOCATION_TYPE",
                        "EMPLOYEES_ESTIMATED", "IMPORT_EXPORT", "ZIP", "SALES", "EMPLOYEES", "YEAR"})
    Exec(db, std::string("CREATE INDEX by_") + c + " ON companies(" + c + ")");
  Exec(db, "CREATE INDEX by_sic ON company_sic(sic, company)");
  Exec(db, "CREATE INDEX by_title ON company_title(title, company)");
  Exec(db, "COMMIT");
}

// The same from a whole table in memory.
inline void LoadIndexedPeer(sqlite3* db, const tools::CsvTable& table) {
  size_t at = 0;
  LoadIndexedPeerRows(db, table.columns,
                      [&]() -> const tools::CsvRow* { return at == table.rows.size() ? nullptr : &table.rows[at++]; });
}

}  // namespace seeker::bench
