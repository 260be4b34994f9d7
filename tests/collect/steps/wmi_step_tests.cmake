# Tests of the wmi steps (add sources to the list).
set(QUENLAR_WMI_STEP_TESTS
  wmi_step_helpers_test.cpp
  wmi_system_steps_test.cpp
  wmi_device_steps_test.cpp
  wmi_local_steps_test.cpp)
