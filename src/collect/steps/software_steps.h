#pragma once
// The software inventory steps of the collection manager: the list through WMI's registry
// provider or through the remote registry, and the text form the record stores.
#include "collect/steps/software_registry_step.h"
#include "collect/steps/software_titles.h"
#include "collect/steps/software_wmi_step.h"
