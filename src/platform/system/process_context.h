#pragma once
// Everything a process sets up once and every facility consults: the settings read from the
// environment at start and the backend table that answers each route. A context is immutable;
// changing it installs a new one, so a call that took a snapshot finishes with the backends it
// routed by.
//
// Programs install theirs first thing (StartProcessContext); a program that does not is given
// one read from the environment on first use. Tests install their own (tests/support).
#include <memory>

#include "platform/routing/backend_table.h"
#include "platform/system/process_settings.h"

namespace quenlar {

struct TProcessContext {
  TProcessSettings settings;
  std::shared_ptr<const TBackendTable> backends;  // never nullptr
};

// The installed context. Thread-safe; the snapshot stays valid while it is held.
std::shared_ptr<const TProcessContext> ProcessContext();
// Installs `context`; a context without a backend table gets the default one. Thread-safe, but
// calls already running finish with the context they started with.
void SetProcessContext(TProcessContext context);
// The settings of the environment and the default backend table: what a program starts with.
TProcessContext MakeProcessContext(TProcessSettings settings);
void StartProcessContext();

// Shortcuts into the installed context.
std::shared_ptr<const TBackendTable> CurrentBackends();
// Replaces the backend table and keeps the settings.
void SetBackendTable(std::shared_ptr<const TBackendTable> backends);

}  // namespace quenlar
