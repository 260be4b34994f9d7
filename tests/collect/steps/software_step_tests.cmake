# Tests of the software steps (add sources to the list).
set(QUENLAR_SOFTWARE_STEP_TESTS
  software_wmi_test.cpp
  software_registry_test.cpp
  software_local_test.cpp
  software_large_test.cpp)
