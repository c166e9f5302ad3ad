# vttest on a pseudo-terminal against reviewed screens.
#
# The binary as registered by kestrel_test checks only the step files; each
# vttest menu is a ctest test of its own, so that progress shows and a hung
# vttest costs one menu's time limit.
kestrel_test(vttest_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/vttest_test.cpp
  DEPS kestrel_te_testing)
set_property(TEST vttest_test APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=VttestSteps.*")

foreach(vttest_menu
    Menu1CursorMovements Menu2ScreenFeatures Menu3CharacterSets Menu4DoubleSize
    Menu6Reports Menu7Vt52 Menu8InsertDelete Menu11Vt220 Menu11Vt320 Menu11Vt320Reports)
  add_test(NAME vttest_${vttest_menu} COMMAND vttest_test --gtest_filter=Vttest.${vttest_menu})
  set_tests_properties(vttest_${vttest_menu} PROPERTIES
    ENVIRONMENT "RDROOT=${KESTREL_SOURCE_ROOT};ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1"
    TIMEOUT 120)
endforeach()
