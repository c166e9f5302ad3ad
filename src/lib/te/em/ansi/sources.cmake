# The ANSI/VT family emulation.
list(APPEND TE_EM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ansiout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ansivt52.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ansictl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ansisgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ansics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ansirep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ansidcs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ansikey.cpp)

foreach(ansi_test ansi_parser ansi_ctl ansi_rep ansikey)
  kestrel_test(${ansi_test}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${ansi_test}_test.cpp
    DEPS kestrel_te_testing)
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/vttest/tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/curses/tests.cmake)
