# Real programs on a pseudo-terminal under the Wyse, TeleVideo, ADM and IBM
# terminfo descriptions and our own description of the PC terminal, screens
# compared with tmux. Cases skip themselves when tmux, a program or a
# description (package ncurses-term) is missing.
#
# The programs mostly wait for each other's output, so the cases run as
# tests of their own (by terminal type, three types each) that ctest runs
# side by side; the registered binary checks the comparison itself.
kestrel_test(terminfo_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminfo_test.cpp
  DEPS kestrel_te_testing)
set_property(TEST terminfo_test APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=TerminfoReference.*")
set(terminfo_groups "vt100:linux:wy50" "wy60:wy60_25:tvi912" "tvi925:tvi950:adm1"
  "ibm3151:ibm3101:kestrel_pcterm")
set(terminfo_n 0)
foreach(group ${terminfo_groups})
  math(EXPR terminfo_n "${terminfo_n} + 1")
  string(REPLACE ":" ";" types "${group}")
  set(filter "")
  foreach(type ${types})
    list(APPEND filter "Programs/Terminfo.*_${type}")
  endforeach()
  string(REPLACE ";" ":" filter "${filter}")
  add_test(NAME terminfo_programs_${terminfo_n} COMMAND terminfo_test --gtest_filter=${filter})
  set_tests_properties(terminfo_programs_${terminfo_n} PROPERTIES TIMEOUT 300
    ENVIRONMENT "RDROOT=${KESTREL_SOURCE_ROOT};ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endforeach()
