# Host bytes, keys, resets and resizes under the IBM 3101 and 3151 types and
# the PC terminal.
kestrel_fuzzer(fuzz_te_ibm
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ibm_fuzz.cpp
  DEPS kestrel_te_testing
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/testdata/fuzz
  SECONDS 10)
