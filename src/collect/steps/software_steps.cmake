# The software steps; this list is the only one their author edits.
set(QUENLAR_COLLECT_SOFTWARE_STEPS
  software_titles.cpp
  software_wmi_step.cpp
  software_registry_step.cpp)
