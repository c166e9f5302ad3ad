# Host bytes, keys, resets and resizes under every Wyse and TeleVideo type.
kestrel_fuzzer(fuzz_te_wyse
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wyse_fuzz.cpp
  DEPS kestrel_te_testing
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/testdata/fuzz
  SECONDS 10)
