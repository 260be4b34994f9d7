# The daemon's tests run ostrend with a stand-in for the probe.
add_executable(standin_probe ${CMAKE_CURRENT_SOURCE_DIR}/standin_probe.cpp)
target_link_libraries(standin_probe PRIVATE quenlar_options quenlar_platform)
set_target_properties(standin_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

quenlar_test(daemon_tests SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/daemon_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/daemon_service_test.cpp
  DEPS quenlar_service quenlar_storage
  LABELS integration)
add_dependencies(daemon_tests ostrend standin_probe skarvo quenlar-svc quenlar_template_db
                 quenlar_upgrade_scripts)
target_compile_definitions(daemon_tests PRIVATE
  QUENLAR_STANDIN_PROBE="$<TARGET_FILE:standin_probe>"
  QUENLAR_DEMO_LAB_DIR="${PROJECT_SOURCE_DIR}/data/demo/lab")
