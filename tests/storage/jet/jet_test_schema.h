#pragma once
// The inventory tables in Jet's DDL, so that tests run the data module's statement texts
// through the adapter against a real database file.
#include <string>
#include <vector>

namespace quenlar {

const std::vector<std::string>& InventorySchemaJet();
// Creates `path` and its tables through the adapter.
void CreateInventoryDatabase(const std::string& path);

}  // namespace quenlar
