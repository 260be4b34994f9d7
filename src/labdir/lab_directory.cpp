/*
 * Starts, stops and reports one slapd per lab domain of kind Domain. Each public call loads the
 * lab again through ForEachServer. ForEachServer describes each such domain's server from its
 * folder's pid file and URI record, lets a lambda act on that description, and collects the
 * results in the lab's domain order. Starting loads the database from an LDIF, starts slapd on the
 * controller's address and records the URI. Stopping ends the process and removes the record.
 */
#include "labdir/lab_directory.h"

#include <fstream>
#include <system_error>

#include "lab/lab_directory_ldif.h"
#include "lab/lab_loader.h"
#include "lab/lab_run_folder.h"
#include "lab/lab_text.h"
#include "labdir/slapd_server.h"

namespace quenlar {

namespace fs = std::filesystem;

namespace {

// Keeps only domains of kind Domain. The pointers point into `lab`, so they stay valid only while
// that TLab lives, as it does for the whole loop of ForEachServer.
std::vector<const TLabDomain*> DirectoryDomains(const TLab& lab) {
  std::vector<const TLabDomain*> domains;
  for (const TLabDomain& domain : lab.Domains()) {
    if (domain.kind == TLabDomainKind::Domain) domains.push_back(&domain);
  }
  return domains;
}

// The domain's LDIF: the lab's own file, or one written from the domain's description.
fs::path LdifFor(const TLab& lab, const TLabDomain& domain, const fs::path& serverFolder) {
  // An LDIF beside the domain's file with the same stem comes first: for ".../DEMO.x" that is
  // ".../DEMO.ldif". Otherwise the LDIF built from the domain's description is written over any
  // earlier domain.ldif of the server folder, so each start reloads it.
  fs::path own = domain.file.parent_path() / (domain.file.stem().string() + ".ldif");
  std::error_code error;
  if (fs::is_regular_file(own, error)) return own;
  fs::path derived = serverFolder / "domain.ldif";
  std::ofstream file(derived, std::ios::binary | std::ios::trunc);
  file << LabDomainLdif(lab, domain);
  file.close();
  if (!file) throw ESlapdError("cannot write " + derived.string());
  return derived;
}

void RecordUri(const fs::path& labDirectory, const std::string& domain, const std::string& uri) {
  fs::path record = LabDirectoryUriFile(labDirectory, domain);
  fs::path partial = record;
  partial += ".new";
  {
    std::ofstream file(partial, std::ios::trunc);
    file << uri << '\n';
    if (!file.flush()) throw ESlapdError("cannot write " + partial.string());
  }
  fs::rename(partial, record);
}

TLabDirectoryServer Describe(const fs::path& labDirectory, const TLabDomain& domain) {
  TLabDirectoryServer server;
  server.domain = domain.name;
  server.suffix = LabDomainSuffix(domain);
  fs::path folder = LabDirectoryServerFolder(labDirectory, domain.name);
  server.pid = RunningSlapd(folder);
  // The URI is read only for a live slapd, so a stopped server keeps an empty uri.
  if (server.pid > 0) server.uri = ReadLabDirectoryUri(labDirectory, domain.name);
  return server;
}

// Runs `act` for the server of every domain of kind domain, described as it is now.
template <class TAct>
std::vector<TLabDirectoryServer> ForEachServer(const fs::path& labDirectory, TAct act) {
  TLab lab = LoadLab(labDirectory);
  std::vector<TLabDirectoryServer> result;
  for (const TLabDomain* domain : DirectoryDomains(lab)) {
    TLabDirectoryServer server = Describe(labDirectory, *domain);
    act(lab, domain, server);
    result.push_back(std::move(server));
  }
  return result;
}

}  // namespace

std::vector<TLabDirectoryServer> StartLabDirectory(const fs::path& labDirectory) {
  return ForEachServer(
      labDirectory, [&](const TLab& lab, const TLabDomain* domain, TLabDirectoryServer& server) {
        const TLabHost* controller = lab.FindHost(domain->controller);
        // The checks run in this order, so a live server is left alone even when its controller is
        // now offline or missing.
        if (server.pid > 0) {
          server.note = "already running";
        } else if (controller == nullptr) {
          server.note = "the controller " + domain->controller + " is no host of the lab";
        } else if (!controller->online) {
          server.note = "the controller " + domain->controller + " is offline";
        } else {
          TSlapdSettings settings;
          settings.folder = LabDirectoryServerFolder(labDirectory, domain->name);
          settings.suffix = server.suffix;
          settings.address = FormatLabAddress(controller->address);
          std::error_code ignored;
          // The old URI record is removed first, so no client finds an earlier server's URI while
          // the database loads or slapd starts. An exception below leaves the domain without a
          // record, and servers started for earlier domains keep running.
          fs::remove(LabDirectoryUriFile(labDirectory, domain->name), ignored);
          fs::create_directories(settings.folder, ignored);
          LoadSlapdDatabase(settings, LdifFor(lab, *domain, settings.folder));
          TSlapdInstance instance = StartSlapd(settings);
          RecordUri(labDirectory, domain->name, instance.uri);
          server.pid = instance.pid;
          server.uri = instance.uri;
          server.note = "started";
        }
      });
}

std::vector<TLabDirectoryServer> StopLabDirectory(const fs::path& labDirectory) {
  return ForEachServer(
      labDirectory, [&](const TLab&, const TLabDomain* domain, TLabDirectoryServer& server) {
        bool stopped = StopSlapd(LabDirectoryServerFolder(labDirectory, domain->name));
        std::error_code ignored;
        fs::remove(LabDirectoryUriFile(labDirectory, domain->name), ignored);
        server.note = stopped ? "stopped" : "not running";
        server.pid = -1;
        server.uri.clear();
      });
}

std::vector<TLabDirectoryServer> LabDirectoryStatus(const fs::path& labDirectory) {
  return ForEachServer(labDirectory,
                       [](const TLab&, const TLabDomain*, TLabDirectoryServer& server) {
                         server.note = server.pid > 0 ? "running" : "not running";
                       });
}

}  // namespace quenlar
