#pragma once
// Jet's SQL dialect onto SQLite's, so the system's statement texts run unchanged:
// - "SELECT TOP n …" becomes "SELECT … LIMIT n";
// - "@@IDENTITY" becomes the last inserted row id;
// - "UCASE(a) = UCASE(b)" becomes "a = b COLLATE NOCASE" (so an index serves it); any other
//   UCASE is UPPER;
// - "/" always divides in floating point, as Jet's does;
// - TRUE and FALSE are Jet's -1 and 0; in conditions (after WHERE, ON, HAVING) "= TRUE",
//   "<> FALSE" and the like test for non-zero and zero, so any non-zero value counts as true;
// - a logical or comparison expression used as a value (assigned by SET, selected, inserted,
//   or a parenthesised part or CASE result of such a value) is -1 or 0 as in Jet, not
//   SQLite's 1 or 0: "SET a = (b OR c)" becomes "SET a = (-(b OR c))";
// - in table definitions COUNTER is an auto-numbered integer key, and text columns compare
//   without case, as Jet's do;
// - Now() is a function of the connection (local date-time as days since 1899-12-30).
// Text inside quotes and brackets is never changed.
#include <string>
#include <string_view>

namespace quenlar {

std::string TranslateJetSql(std::string_view jetSql);

}  // namespace quenlar
