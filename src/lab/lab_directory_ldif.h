#pragma once
// The directory of a lab domain as LDIF, in the shape a Windows domain's directory has: the
// domain object, its Users, Computers and Builtin containers, organisational units for domain
// controllers, servers, workstations (laptops in one of their own), staff and groups. Computer,
// user and group objects carry `name` and `objectCategory` as the directory service's queries
// read them. quenlar-labgen writes it beside the domain's file; quenlar-labdir loads it into the
// domain controller's directory server.
#include <string>
#include <string_view>

#include "lab/lab.h"

namespace quenlar {

// "demo.lab" gives "DC=demo,DC=lab".
std::string DnsNameToDn(std::string_view dnsName);

// The suffix of the domain's directory: its DNS name as a DN ("DC=" + the name when it has none).
std::string LabDomainSuffix(const TLabDomain& domain);

// The LDIF of a lab domain of kind "domain": its objects with their members from `lab`.
std::string LabDomainLdif(const TLab& lab, const TLabDomain& domain);

// The schema the lab's directory servers load for these objects (slapd.conf syntax).
std::string LabDirectorySchema();

}  // namespace quenlar
