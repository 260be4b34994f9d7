# The daemon; the name server's sources come from name_server_sources.cmake.
quenlar_library(quenlar_service SOURCES
  ${QUENLAR_NAME_SERVER_SOURCES}
  ${CMAKE_CURRENT_SOURCE_DIR}/daemon_environment.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/probe_process.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/quenlar_server.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/service_application.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/service_install.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/syslog_sender.cpp
  DEPS quenlar_config quenlar_logging quenlar_storage quenlar_platform quenlar_util)

add_executable(ostrend ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/name_server_host.cpp)
target_link_libraries(ostrend PRIVATE quenlar_service quenlar_lab)
