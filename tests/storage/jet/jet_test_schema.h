#pragma once
// The inventory tables in Jet's DDL and every statement text the data module sends, so that
// tests run the real texts through the adapter against a real database file.
#include <string>
#include <vector>

namespace quenlar {

const std::vector<std::string>& InventorySchemaJet();
const std::vector<std::string>& InventoryStatementsJet();
// Creates `path` and its tables through the adapter.
void CreateInventoryDatabase(const std::string& path);

}  // namespace quenlar
