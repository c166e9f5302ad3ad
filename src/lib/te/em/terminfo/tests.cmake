# Real programs on a pseudo-terminal under the Wyse, TeleVideo and ADM
# terminfo descriptions, screens compared with tmux. Cases skip themselves
# when tmux, a program or a description (package ncurses-term) is missing.
kestrel_test(terminfo_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminfo_test.cpp
  DEPS kestrel_te_testing)
set_tests_properties(terminfo_test PROPERTIES TIMEOUT 300)
