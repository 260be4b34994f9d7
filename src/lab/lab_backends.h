#pragma once
// Plugs the lab into the platform's routing: names of lab hosts are answered from the lab's
// facts (registry hives and WMI), with the hosts' faults applied. Programs and tests that want
// the lab call InstallLabBackends once; QUENLAR_LAB_DIR names the lab.
namespace quenlar {

void InstallLabBackends();
void RemoveLabBackends();

}  // namespace quenlar
