# Real programs on a pseudo-terminal under the Wyse, TeleVideo, ADM and IBM
# terminfo descriptions and our own description of the PC terminal, screens
# compared with tmux. Cases skip themselves when tmux, a program or a
# description (package ncurses-term) is missing.
#
# The programs mostly wait for each other's output, so the cases run in
# groups (by terminal type, three types each) side by side, all in one test
# (run_groups.sh); the registered binary checks the comparison itself.
kestrel_test(terminfo_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminfo_test.cpp
  DEPS kestrel_te_testing)
set_property(TEST terminfo_test APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=TerminfoReference.*")
set(terminfo_groups "vt100:linux:wy50" "wy60:wy60_25:tvi912" "tvi925:tvi950:adm1"
  "ibm3151:ibm3101:kestrel_pcterm")
set(terminfo_filters "")
foreach(group ${terminfo_groups})
  string(REPLACE ":" ";" types "${group}")
  set(filter "")
  foreach(type ${types})
    list(APPEND filter "Programs/Terminfo.*_${type}")
  endforeach()
  string(REPLACE ";" ":" filter "${filter}")
  list(APPEND terminfo_filters "${filter}")
endforeach()
add_test(NAME terminfo_programs
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run_groups.sh $<TARGET_FILE:terminfo_test> ${terminfo_filters})
set_tests_properties(terminfo_programs PROPERTIES TIMEOUT 300
  ENVIRONMENT "RDROOT=${KESTREL_SOURCE_ROOT};ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
