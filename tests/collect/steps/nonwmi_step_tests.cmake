# Tests of the nonwmi steps (add sources to the list).
set(QUENLAR_NONWMI_STEP_TESTS
  nonwmi_cluster_step_test.cpp
  nonwmi_generated_lab_test.cpp
  nonwmi_hardware_readers_test.cpp
  nonwmi_local_computer_test.cpp
  nonwmi_machine_step_test.cpp
  nonwmi_memory_info_test.cpp
  nonwmi_net_error_text_test.cpp
  nonwmi_network_readers_test.cpp
  nonwmi_os_info_test.cpp
  nonwmi_user_step_test.cpp)
