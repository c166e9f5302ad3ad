# Shared build rules: warnings, sanitizers, tests and fuzzers.

set(KESTREL_WARNINGS -Wall -Wextra)
set(KESTREL_SOURCE_ROOT ${CMAKE_SOURCE_DIR})

if(KESTREL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

set(KESTREL_FUZZING OFF)
if(KESTREL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(KESTREL_FUZZING ON)
endif()

find_package(GTest REQUIRED)

# kestrel_library(NAME SOURCES... [DEPS libs...]): one static library per layer.
function(kestrel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KESTREL_WARNINGS})
  # The fuzzers only find new paths in code compiled with coverage hooks.
  if(KESTREL_FUZZING)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# kestrel_test(NAME SOURCES... [DEPS libs...]): a GoogleTest binary registered
# with ctest. Tests see RDROOT set to the source tree and Qt's offscreen
# platform; a test that needs a home directory makes a temporary one and
# points HOME at it.
function(kestrel_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KESTREL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "RDROOT=${KESTREL_SOURCE_ROOT};QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# kestrel_fuzzer(NAME SOURCE DEPS libs... [CORPUS dir] [SECONDS n]): a
# libFuzzer target, built only in the clang sanitizer tree, with a short
# smoke run registered as a test.
function(kestrel_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;SECONDS" "SOURCES;DEPS" ${ARGN})
  if(NOT KESTREL_FUZZING)
    return()
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 5)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KESTREL_WARNINGS} -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
  set(seeds "")
  if(ARG_CORPUS)
    set(seeds ${ARG_CORPUS})
  endif()
  add_test(NAME ${name}_smoke
    COMMAND ${CMAKE_COMMAND} -E env RDROOT=${KESTREL_SOURCE_ROOT}
            sh -c "rm -rf '${work}' && mkdir -p '${work}' && exec \"$0\" -max_total_time=${ARG_SECONDS} -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix='${work}/' '${work}' ${seeds}"
            $<TARGET_FILE:${name}>)
endfunction()

# kestrel_qttest(NAME SOURCES... [DEPS libs...]): a Qt Test binary (moc run
# on its sources) registered with ctest, on Qt's offscreen platform.
function(kestrel_qttest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_options(${name} PRIVATE ${KESTREL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} Qt6::Test Qt6::Widgets)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "RDROOT=${KESTREL_SOURCE_ROOT};QT_QPA_PLATFORM=offscreen")
endfunction()
