/*
 * Table-driven tests of TranslateJetSql, which rewrites Jet SQL text into SQLite's dialect. Each
 * case pairs Jet input with the exact expected output, so spacing matters. The cases cover TOP,
 * @@IDENTITY and UCASE, floating-point division, Jet's TRUE and FALSE in conditions and values,
 * logical expressions used as values, and column types in table definitions. They also check that
 * quoted text, bracketed names and comments are never rewritten.
 */
#include <gtest/gtest.h>

#include <string>

#include "storage/jet/jet_dialect.h"

namespace quenlar {
namespace {

// One case: the Jet text and the exact SQLite text expected for it.
struct TCase {
  const char* jet;
  const char* sqlite;
};

void ExpectTranslations(const std::vector<TCase>& cases) {
  for (const TCase& c : cases) {
    // The Jet text is streamed so that a failure names its case.
    EXPECT_EQ(TranslateJetSql(c.jet), c.sqlite) << c.jet;
  }
}

TEST(JetDialectTest, TopBecomesLimit) {
  // TOP n is removed and LIMIT n goes at the end of the same SELECT, before its semicolon or, in a
  // subquery, before the closing parenthesis; DISTINCT stays where it was.
  ExpectTranslations({
      {"SELECT TOP 1 * FROM DBVersions ORDER BY Version DESC;",
       "SELECT * FROM DBVersions ORDER BY Version DESC LIMIT 1;"},
      {"select top 5 Id from T", "select Id from T LIMIT 5"},
      {"SELECT DISTINCT TOP 10 Name FROM T ORDER BY Name;",
       "SELECT DISTINCT Name FROM T ORDER BY Name LIMIT 10;"},
      {"SELECT Id FROM T WHERE Id IN (SELECT TOP 2 Id FROM U ORDER BY Id) ORDER BY Id;",
       "SELECT Id FROM T WHERE Id IN (SELECT Id FROM U ORDER BY Id LIMIT 2) ORDER BY Id;"},
      // Percent has no SQLite form: left for SQLite to reject.
      {"SELECT TOP 10 PERCENT * FROM T", "SELECT TOP 10 PERCENT * FROM T"},
      {"SELECT [TOP 1] FROM T", "SELECT [TOP 1] FROM T"},
  });
}

TEST(JetDialectTest, IdentityAndUcase) {
  // UCASE(x) = UCASE(y) drops both calls and appends COLLATE NOCASE after the right operand, so
  // the comparison ignores case; an argument that is not a single name keeps its parentheses.
  // Every other use of UCASE becomes UPPER.
  ExpectTranslations({
      {"SELECT @@IDENTITY AS LastID;", "SELECT last_insert_rowid() AS LastID;"},
      {"select @@identity", "select last_insert_rowid()"},
      {"SELECT Id FROM Computers WHERE UCASE(ComputerName) = UCASE(:ComputerName);",
       "SELECT Id FROM Computers WHERE ComputerName = :ComputerName COLLATE NOCASE;"},
      {"WHERE ucase(a)<>ucase('x')", "WHERE a<>'x' COLLATE NOCASE"},
      // Nested parentheses: the arguments are whole expressions.
      {"WHERE UCASE(Trim(a & (b))) = UCASE(Mid(:N, 1, 2)) AND x = 1",
       "WHERE (Trim(a & (b))) = (Mid(:N, 1, 2)) COLLATE NOCASE AND x = 1"},
      // Ordering differs between NOCASE and upper case, so only equality is rewritten.
      {"WHERE UCASE(a) < UCASE(b)", "WHERE UPPER(a) < UPPER(b)"},
      {"SELECT UCASE(Name) AS N FROM T", "SELECT UPPER(Name) AS N FROM T"},
      // A tighter operator on either side makes the calls mere operands.
      {"WHERE UCASE(a) = UCASE(b) || 'x'", "WHERE UPPER(a) = UPPER(b) || 'x'"},
      {"WHERE 'x' || UCASE(a) = UCASE(b)", "WHERE 'x' || UPPER(a) = UPPER(b)"},
  });
}

TEST(JetDialectTest, DivisionIsFloatingPoint) {
  // "* 1.0 " is inserted directly before each division slash, so "a/b" becomes "a* 1.0 /b";
  // multiplying by a real makes SQLite divide in floating point instead of truncating integers.
  // Slashes inside quotes, brackets, #date# literals and comments are not division.
  ExpectTranslations({
      {"SELECT a / b FROM T", "SELECT a * 1.0 / b FROM T"},
      {"SELECT a/b/c", "SELECT a* 1.0 /b* 1.0 /c"},
      {"SELECT a - b / c", "SELECT a - b * 1.0 / c"},
      {"SELECT ((x - y) / z) * 100", "SELECT ((x - y) * 1.0 / z) * 100"},
      {"SELECT '1/2', [a/b], #1/31/2009# -- x/y", "SELECT '1/2', [a/b], #1/31/2009# -- x/y"},
      {"SELECT a /* c/d */ / b", "SELECT a /* c/d */ * 1.0 / b"},
  });
}

TEST(JetDialectTest, BooleansInConditionsAndValues) {
  // In values TRUE becomes -1 and FALSE becomes 0. In conditions, "= TRUE" becomes "<> 0" and "<>
  // TRUE" becomes "= 0", so any non-zero value counts as true; a literal on the left keeps its
  // side, as in "True = a" becoming "0 <> a". In a select list "b = TRUE" is a value: it compares
  // with -1 and is negated. In "a -TRUE" the inserted space keeps the two minus signs from forming
  // a "--" comment.
  ExpectTranslations({
      {"UPDATE T SET IsOnline=TRUE,IsLoggedOn=FALSE WHERE Id=:Id",
       "UPDATE T SET IsOnline=-1,IsLoggedOn=0 WHERE Id=:Id"},
      {"SELECT * FROM T WHERE isStatic = FALSE ORDER BY Title ASC;",
       "SELECT * FROM T WHERE isStatic = 0 ORDER BY Title ASC;"},
      {"SELECT * FROM T WHERE a = True AND b <> True AND c <> False AND d != FALSE",
       "SELECT * FROM T WHERE a <> 0 AND b = 0 AND c <> 0 AND d <> 0"},
      {"SELECT * FROM T WHERE True = a OR False = b", "SELECT * FROM T WHERE 0 <> a OR 0 = b"},
      {"INSERT INTO T (a,b) VALUES (:a,TRUE,False);", "INSERT INTO T (a,b) VALUES (:a,-1,0);"},
      {"UPDATE T SET a = TRUE WHERE b = TRUE", "UPDATE T SET a = -1 WHERE b <> 0"},
      {"SELECT a FROM T INNER JOIN U ON T.x = U.y AND U.z = TRUE GROUP BY a HAVING b = FALSE",
       "SELECT a FROM T INNER JOIN U ON T.x = U.y AND U.z <> 0 GROUP BY a HAVING b = 0"},
      // The condition ends with the parenthesis that encloses it.
      {"UPDATE T SET a = (SELECT b FROM U WHERE c = TRUE), d = TRUE",
       "UPDATE T SET a = (SELECT b FROM U WHERE c <> 0), d = -1"},
      {"SELECT CASE WHEN a = TRUE THEN 1 END, b = TRUE FROM T",
       "SELECT CASE WHEN a <> 0 THEN 1 END, -(b = -1) FROM T"},
      // Arithmetic on the Boolean keeps Jet's value; IS TRUE is SQLite's own.
      {"SELECT * FROM T WHERE a = TRUE + 1 AND b IS TRUE AND c IS NOT FALSE",
       "SELECT * FROM T WHERE a = -1 + 1 AND b IS TRUE AND c IS NOT FALSE"},
      {"SELECT a -TRUE FROM T", "SELECT a - -1 FROM T"},
      {"SELECT 'TRUE', [False], T.True FROM T WHERE x = 'FALSE'",
       "SELECT 'TRUE', [False], T.True FROM T WHERE x = 'FALSE'"},
  });
}

// Where a logical or comparison expression is a value, its true is Jet's -1.
TEST(JetDialectTest, LogicalValuesAreNegated) {
  // SQLite yields 1 for a true comparison or logical result, so negating it gives Jet's -1. In "(a
  // OR b) + 1" the group is negated inside its own parentheses; in "(a AND b) = c" both the group
  // and the outer comparison are negated. Conditions, function arguments and subqueries keep
  // SQLite's 1.
  ExpectTranslations({
      {"UPDATE Computers SET AlertsPresent = (AlertDiskUnder20Perc OR AlertDiskUnder10Perc) "
       "WHERE Id = :Id;",
       "UPDATE Computers SET AlertsPresent = (-(AlertDiskUnder20Perc OR AlertDiskUnder10Perc)) "
       "WHERE Id = :Id;"},
      {"UPDATE T SET a = b OR c, d = NOT e, f = g + 1 WHERE h OR i",
       "UPDATE T SET a = -(b OR c), d = -(NOT e), f = g + 1 WHERE h OR i"},
      {"UPDATE T SET a=b<c", "UPDATE T SET a=-(b<c)"},
      {"SELECT a IS NULL AS N, b AND c, d FROM T WHERE e = 1",
       "SELECT -(a IS NULL) AS N, -(b AND c), d FROM T WHERE e = 1"},
      {"SELECT DISTINCT x IN (1, 2) FROM T", "SELECT DISTINCT -(x IN (1, 2)) FROM T"},
      {"INSERT INTO T (a, b) VALUES (:x OR :y, :z)",
       "INSERT INTO T (a, b) VALUES (-(:x OR :y), :z)"},
      {"INSERT INTO T (a) VALUES (1 = 1), (2)", "INSERT INTO T (a) VALUES (-(1 = 1)), (2)"},
      // Parts: a group is a value of its own, whatever surrounds it.
      {"SELECT (a OR b) + 1, (a AND b) = c FROM T",
       "SELECT (-(a OR b)) + 1, -((-(a AND b)) = c) FROM T"},
      {"SELECT CASE WHEN a = 1 THEN b OR c ELSE d END FROM T",
       "SELECT CASE WHEN a = 1 THEN -(b OR c) ELSE d END FROM T"},
      // Function arguments, subqueries and conditions are left as they are.
      {"SELECT IIf(a > 1, b, c), Count(x = 1) FROM T",
       "SELECT IIf(a > 1, b, c), Count(x = 1) FROM T"},
      {"UPDATE T SET a = (SELECT b FROM U WHERE c = d)",
       "UPDATE T SET a = (SELECT b FROM U WHERE c = d)"},
      {"SELECT a FROM T WHERE (b OR c) AND EXISTS (SELECT 1 FROM U WHERE d = e)",
       "SELECT a FROM T WHERE (b OR c) AND EXISTS (SELECT 1 FROM U WHERE d = e)"},
      {"DELETE FROM T WHERE a = 1 OR b = 2", "DELETE FROM T WHERE a = 1 OR b = 2"},
      {"SELECT 'a OR b', [x = y] FROM T", "SELECT 'a OR b', [x = y] FROM T"},
  });
}

TEST(JetDialectTest, TableDefinitions) {
  // COUNTER and AUTOINCREMENT(1,1) become INTEGER. A COUNTER column is made the primary key with
  // AUTOINCREMENT, placed after "primary key" when a constraint name comes first, unless the table
  // names another primary key; ALTER TABLE ADD gets a plain INTEGER. Text types get COLLATE NOCASE
  // unless they name a collation, WITH COMPRESSION is dropped, and YESNO defaults become -1 and 0.
  ExpectTranslations({
      {"CREATE TABLE T (Id COUNTER PRIMARY KEY, Name TEXT(50), Notes MEMO, Ok YESNO)",
       "CREATE TABLE T (Id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(50) COLLATE NOCASE, "
       "Notes MEMO COLLATE NOCASE, Ok YESNO)"},
      {"create table T (Id counter constraint PK primary key, N long)",
       "create table T (Id INTEGER constraint PK primary key AUTOINCREMENT, N long)"},
      {"CREATE TABLE T (Id AUTOINCREMENT(1,1) PRIMARY KEY, C CHAR(2), V VARCHAR(9), L LONGTEXT)",
       "CREATE TABLE T (Id INTEGER PRIMARY KEY AUTOINCREMENT, C CHAR(2) COLLATE NOCASE, "
       "V VARCHAR(9) COLLATE NOCASE, L LONGTEXT COLLATE NOCASE)"},
      // Jet numbers a COUNTER without a key as well; SQLite only numbers its row id.
      {"CREATE TABLE T (Id COUNTER, N TEXT)",
       "CREATE TABLE T (Id INTEGER PRIMARY KEY AUTOINCREMENT, N TEXT COLLATE NOCASE)"},
      {"CREATE TABLE T (Id COUNTER, N LONG, CONSTRAINT PK PRIMARY KEY (N))",
       "CREATE TABLE T (Id INTEGER, N LONG, CONSTRAINT PK PRIMARY KEY (N))"},
      {"CREATE TABLE T (N TEXT(20) COLLATE BINARY, M TEXT(9) WITH COMPRESSION NOT NULL)",
       "CREATE TABLE T (N TEXT(20) COLLATE BINARY, M TEXT(9) COLLATE NOCASE NOT NULL)"},
      {"CREATE TABLE T (B YESNO DEFAULT TRUE, C YESNO DEFAULT False, D DATETIME)",
       "CREATE TABLE T (B YESNO DEFAULT -1, C YESNO DEFAULT 0, D DATETIME)"},
      {"ALTER TABLE Computers ADD COLUMN CluClusterName TEXT(255)",
       "ALTER TABLE Computers ADD COLUMN CluClusterName TEXT(255) COLLATE NOCASE"},
      {"ALTER TABLE Computers ADD Extra COUNTER;", "ALTER TABLE Computers ADD Extra INTEGER;"},
      {"ALTER TABLE Computers ADD COLUMN CluNodeCount LONG",
       "ALTER TABLE Computers ADD COLUMN CluNodeCount LONG"},
      {"CREATE INDEX Name ON T (Name)", "CREATE INDEX Name ON T (Name)"},
      {"CREATE UNIQUE INDEX Name ON T (Name, Id DESC);",
       "CREATE UNIQUE INDEX Name ON T (Name, Id DESC);"},
      // Outside table definitions type names mean nothing.
      {"SELECT Text, Counter FROM T", "SELECT Text, Counter FROM T"},
  });
}

TEST(JetDialectTest, QuotedTextAndCommentsStayAsTheyAre) {
  // Double-quoted Jet text becomes single-quoted: a doubled "" inside becomes one ", and a ' is
  // doubled to ''. Empty input gives empty output, and an unterminated string passes through
  // unchanged.
  ExpectTranslations({
      {"SELECT 'it''s TOP 1 / TRUE UCASE(a)' FROM T",
       "SELECT 'it''s TOP 1 / TRUE UCASE(a)' FROM T"},
      {"SELECT [a / b], [UCASE(x)] FROM [My Table]", "SELECT [a / b], [UCASE(x)] FROM [My Table]"},
      {"-- TRUE / UCASE(x)\nSELECT 1", "-- TRUE / UCASE(x)\nSELECT 1"},
      // Jet's double quotes enclose text, as single quotes do.
      {"SELECT * FROM T WHERE a = \"x\"\"y'z\"", "SELECT * FROM T WHERE a = 'x\"y''z'"},
      {"SELECT 1 FROM T WHERE a = ':NotAParam'", "SELECT 1 FROM T WHERE a = ':NotAParam'"},
      {"", ""},
      {"SELECT 'unterminated", "SELECT 'unterminated"},
  });
}

TEST(JetDialectTest, UnknownConstructsPassThrough) {
  // Outer joins, Is Null and IIf pass through unchanged; only the double-quoted literal inside IIf
  // is rewritten.
  ExpectTranslations({
      {"Select SoftwareTitles.* FROM SoftwareTitles LEFT OUTER JOIN SoftwareInstalls ON "
       "SoftwareTitles.Id = SoftwareInstalls.TitleId WHERE SoftwareInstalls.TitleId IS NULL;",
       "Select SoftwareTitles.* FROM SoftwareTitles LEFT OUTER JOIN SoftwareInstalls ON "
       "SoftwareTitles.Id = SoftwareInstalls.TitleId WHERE SoftwareInstalls.TitleId IS NULL;"},
      {"SELECT Id FROM Computers WHERE DeletedDate Is Null;",
       "SELECT Id FROM Computers WHERE DeletedDate Is Null;"},
      {"SELECT IIf(a > 1, 'x', \"y\") & b FROM T", "SELECT IIf(a > 1, 'x', 'y') & b FROM T"},
      {"DROP TABLE T;\r\n", "DROP TABLE T;\r\n"},
  });
}

}  // namespace
}  // namespace quenlar
