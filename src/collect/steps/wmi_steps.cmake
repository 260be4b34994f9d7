# The wmi steps; this list is the only one their author edits.
set(QUENLAR_COLLECT_WMI_STEPS
  wmi_step_frame.cpp
  wmi_array_values.cpp
  wmi_version_info.cpp
  wmi_user_name.cpp
  wmi_role_bits.cpp
  wmi_chassis_fold.cpp
  wmi_os_steps.cpp
  wmi_user_steps.cpp
  wmi_hardware_steps.cpp
  wmi_network_step.cpp
  wmi_service_step.cpp)
