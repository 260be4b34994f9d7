/*
 * Binds the fourteen server role and browser flags of a `TServerRoles` to the query parameters of
 * the same names, one `SetBool` each. The computer inserts and updates and `Version10Update` name
 * all fourteen of these parameters in their statement texts.
 */
#pragma once
// The fourteen role flags go to the same parameters in every statement that stores them.
#include "inventory/server_roles.h"
#include "storage/jet/jet_query.h"

namespace quenlar {

inline void SetRoleParameters(TJetQuery& query, const TServerRoles& roles) {
  query.SetBool("IsDC", roles.IsDC);
  query.SetBool("IsPDC", roles.IsPDC);
  query.SetBool("IsBDC", roles.IsBDC);
  query.SetBool("IsSQL", roles.IsSQL);
  query.SetBool("IsTimeServer", roles.IsTimeServer);
  query.SetBool("IsPrintServer", roles.IsPrintServer);
  query.SetBool("IsDialinServer", roles.IsDialinServer);
  query.SetBool("IsTerminalServer", roles.IsTerminalServer);
  query.SetBool("IsMSCSSevrer", roles.IsMSCSSevrer);
  query.SetBool("IsLocalBrowser", roles.IsLocalBrowser);
  query.SetBool("IsDomainMasterBrowser", roles.IsDomainMasterBrowser);
  query.SetBool("IsMasterBrowser", roles.IsMasterBrowser);
  query.SetBool("IsBackupBrowser", roles.IsBackupBrowser);
  query.SetBool("IsPotentialBrowser", roles.IsPotentialBrowser);
}

}  // namespace quenlar
