#pragma once
// The per-thread set-up a WMI client once needed (COM apartment and process security). Linux
// has no counterpart; the flag is kept so each thread still records its first use of WMI.

namespace quenlar {

// Called before the first WMI object of a thread is used; cheap after the first call.
void EnsureWmiThreadSetUp();
bool WmiThreadIsSetUp();

}  // namespace quenlar
