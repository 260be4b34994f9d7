# One INTERFACE target carries the language standard, warnings and sanitizers;
# every library, program, test and benchmark links it.
add_library(quenlar_options INTERFACE)
target_compile_features(quenlar_options INTERFACE cxx_std_20)
target_compile_options(quenlar_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow
                       -Wnon-virtual-dtor -Wno-missing-field-initializers)
# GCC 12 reports -Wrestrict for std::string concatenations at -O3 that are correct (its own
# bug, fixed in GCC 13); the warning stays on for every other compiler.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(quenlar_options INTERFACE -Wno-restrict)
endif()
if(QUENLAR_WERROR)
  target_compile_options(quenlar_options INTERFACE -Werror)
endif()
# QUENLAR_SANITIZER picks the sanitizer: "address" (AddressSanitizer with
# UndefinedBehaviorSanitizer) or "thread" (ThreadSanitizer, which cannot be combined with
# AddressSanitizer). Left empty, QUENLAR_SANITIZE=ON still means "address".
set(QUENLAR_SANITIZER "" CACHE STRING "Sanitizer to build with: address, thread or empty")
set_property(CACHE QUENLAR_SANITIZER PROPERTY STRINGS "" address thread)
set(_quenlar_sanitizer "${QUENLAR_SANITIZER}")
if(_quenlar_sanitizer STREQUAL "" AND QUENLAR_SANITIZE)
  set(_quenlar_sanitizer address)
endif()
if(_quenlar_sanitizer STREQUAL "address")
  target_compile_options(quenlar_options INTERFACE -fsanitize=address,undefined
                         -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(quenlar_options INTERFACE -fsanitize=address,undefined)
elseif(_quenlar_sanitizer STREQUAL "thread")
  if(QUENLAR_SANITIZE)
    message(FATAL_ERROR "QUENLAR_SANITIZER=thread cannot be combined with QUENLAR_SANITIZE=ON "
                        "(AddressSanitizer); turn QUENLAR_SANITIZE off")
  endif()
  target_compile_options(quenlar_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(quenlar_options INTERFACE -fsanitize=thread)
elseif(NOT _quenlar_sanitizer STREQUAL "")
  message(FATAL_ERROR "QUENLAR_SANITIZER must be address, thread or empty, not "
                      "\"${QUENLAR_SANITIZER}\"")
endif()
target_include_directories(quenlar_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

# quenlar_library(name SOURCES ... DEPS ...): a static library of one src/ folder.
function(quenlar_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC quenlar_options ${ARG_DEPS})
endfunction()

# quenlar_test(name SOURCES ... DEPS ... [LABELS label]): one GoogleTest program under CTest.
# One label per program: gtest_discover_tests would split a list into loose words.
function(quenlar_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  # The support main gives every test program a temporary machine root and its own process
  # context, so that no test touches the real machine's.
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE quenlar_options ${ARG_DEPS} GTest::gtest
                        quenlar_test_support quenlar_platform)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  # Name lookups stay inside the machine: tests never ask the system resolver.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${ARG_LABELS}"
                       ENVIRONMENT "QUENLAR_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
                       ENVIRONMENT_MODIFICATION "QUENLAR_NAME_LOOKUP=set:lab")
endfunction()
