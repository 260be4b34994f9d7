# The name server of the daemon: its sources go into the library quenlar_service, which the
# daemon's list (daemon_sources.cmake) makes from them and its own.
set(QUENLAR_NAME_SERVER_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/name_server.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/name_server_thread.cpp)
