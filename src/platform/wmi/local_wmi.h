#pragma once
// The Linux server answering as a Windows host: the classes of "root\cimv2" built from /proc,
// /sys, /etc/os-release, the mount table, the network interfaces and the init system, and the
// registry provider over the local registry with the installed packages shown as uninstall
// entries.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/registry_backend.h"
#include "platform/wmi/wmi_services.h"

namespace quenlar {

// The instances of a class of "root\cimv2" on this computer; `known` is false for a class the
// local provider does not have.
std::vector<TWmiObject> LocalWmiClass(const std::string& className, bool& known);
std::shared_ptr<TStdRegProv> LocalRegistryProvider(TRegProvArch arch);
// The same provider over another computer's registry, as the registry stand-in routes the name
// (a lab host's hives); without the package view, which belongs to this computer.
std::shared_ptr<TStdRegProv> RoutedRegistryProvider(const std::string& machineName,
                                                    TRegProvArch arch);
// The same provider over the stores `store` gives for a root key: how a computer's WMI reads its
// own registry, which does not go through its remote-registry service.
using TRegistryStoreOf = std::function<std::shared_ptr<TRegistryBackend>(TRootKey root)>;
std::shared_ptr<TStdRegProv> StoreRegistryProvider(TRegistryStoreOf store, TRegProvArch arch);

}  // namespace quenlar
