# The nonwmi steps; this list is the only one their author edits.
set(QUENLAR_COLLECT_NONWMI_STEPS
  net_error_text.cpp
  nonwmi_cluster_step.cpp
  nonwmi_disk_info.cpp
  nonwmi_logon_info.cpp
  nonwmi_machine_step.cpp
  nonwmi_memory_info.cpp
  nonwmi_network_info.cpp
  nonwmi_os_info.cpp
  nonwmi_processor_info.cpp
  nonwmi_server_info.cpp
  nonwmi_user_step.cpp)
