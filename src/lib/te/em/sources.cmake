# Emulator framework and the emulations, the test-script harness and its
# scripts, and the engine fuzz target.
list(APPEND TE_EM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/emtable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/emattr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/emreset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/emkeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/emtext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tty/tty.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/ansi/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/wyse50/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/wyse60/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ibm31/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/pcterm/sources.cmake)

# The headless session and the test-script harness: the tests, the replay
# tool, the fuzz target and the benchmark drive the engine through them.
set(TE_TESTING_DIR ${CMAKE_CURRENT_LIST_DIR}/../testing)
kestrel_library(kestrel_te_testing
  SOURCES ${TE_TESTING_DIR}/teheadless.cpp ${TE_TESTING_DIR}/tescript.cpp
    ${TE_TESTING_DIR}/ptyhost.cpp
  DEPS kestrel_te)
target_include_directories(kestrel_te_testing PUBLIC ${TE_TESTING_DIR})

# Every *.kts script under src/lib/te, whole and one byte at a time. The
# registered binary checks the harness itself; the scripts run as two tests
# of their own (whole and byte by byte), so that ctest runs them side by side.
kestrel_test(te_scripts_test
  SOURCES ${TE_TESTING_DIR}/tescript_test.cpp
  DEPS kestrel_te_testing)
set_property(TEST te_scripts_test APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-Kts/Script.*")
foreach(kts_mode whole bytewise)
  add_test(NAME te_scripts_${kts_mode} COMMAND te_scripts_test --gtest_filter=Kts/Script.*_${kts_mode})
  set_tests_properties(te_scripts_${kts_mode} PROPERTIES
    ENVIRONMENT "RDROOT=${KESTREL_SOURCE_ROOT};ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endforeach()

kestrel_test(em_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/em_test.cpp
  DEPS kestrel_te_testing)

# Host bytes of any kind under every emulation, with resizes and views.
kestrel_fuzzer(fuzz_te_engine
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/em_fuzz.cpp
  DEPS kestrel_te_testing
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/testdata/fuzz
  SECONDS 10)

kestrel_test(ptyhost_test
  SOURCES ${TE_TESTING_DIR}/ptyhost_test.cpp
  DEPS kestrel_te_testing)
include(${CMAKE_CURRENT_LIST_DIR}/terminfo/tests.cmake)
