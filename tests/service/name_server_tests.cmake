# The mailslot stand-in and the daemon's name server, with real datagrams on 127.0.0.0/8; each
# test takes its own ports (mailslot_test_ports.h).
quenlar_test(name_server_tests SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/mailslot_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/name_server_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/name_server_thread_test.cpp
  DEPS quenlar_service
  LABELS concurrency)
# nameserver-query runs as a program against a name server in the test process.
add_dependencies(name_server_tests quenlar-net)
